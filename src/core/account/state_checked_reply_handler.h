#pragma once

#include <QAbstractOAuthReplyHandler>
#include <QString>

class QOAuthHttpServerReplyHandler;

namespace corvane::core {

// Stands between the loopback listener and the OAuth flow and lets through only callbacks that
// carry the state of this attempt. Qt's flow acts on an "error" answer before it looks at the
// state, so without this any local program could end a waiting sign-in with one request to
// the loopback port; such a callback is answered and ignored, and the sign-in keeps waiting.
class StateCheckedReplyHandler final : public QAbstractOAuthReplyHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StateCheckedReplyHandler)

public:
    StateCheckedReplyHandler(QOAuthHttpServerReplyHandler *listener, QObject *parent = nullptr);

    void setExpectedState(const QString &state) { m_state = state; }

    QString callback() const override;
    void networkReplyFinished(QNetworkReply *reply) override;

private:
    void onCallback(const QVariantMap &values);

    QOAuthHttpServerReplyHandler *m_listener;
    QString m_state;
};

} // namespace corvane::core
