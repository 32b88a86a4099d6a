#include "core/account/state_checked_reply_handler.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QOAuthHttpServerReplyHandler>

Q_LOGGING_CATEGORY(lcSignInCallback, "corvane.signin")

namespace corvane::core {

StateCheckedReplyHandler::StateCheckedReplyHandler(QOAuthHttpServerReplyHandler *listener,
                                                   QObject *parent)
    : QAbstractOAuthReplyHandler(parent)
    , m_listener(listener)
{
    connect(m_listener,
            &QAbstractOAuthReplyHandler::callbackReceived,
            this,
            &StateCheckedReplyHandler::onCallback);
    // The token exchange is the listener's work; the flow hears of it through this handler.
    connect(m_listener,
            &QAbstractOAuthReplyHandler::tokensReceived,
            this,
            &QAbstractOAuthReplyHandler::tokensReceived);
    connect(m_listener,
            &QAbstractOAuthReplyHandler::replyDataReceived,
            this,
            &QAbstractOAuthReplyHandler::replyDataReceived);
}

QString StateCheckedReplyHandler::callback() const
{
    return m_listener->callback();
}

void StateCheckedReplyHandler::networkReplyFinished(QNetworkReply *reply)
{
    // Public in the interface, hidden by the listener's own class.
    static_cast<QAbstractOAuthReplyHandler *>(m_listener)->networkReplyFinished(reply);
}

void StateCheckedReplyHandler::onCallback(const QVariantMap &values)
{
    const QString state = values.value(QStringLiteral("state")).toString();
    // Compared as digests, so the time taken says nothing about how much of it matched.
    const auto digest = [](const QString &text) {
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    };
    if (m_state.isEmpty() || state.isEmpty() || digest(state) != digest(m_state)) {
        qCWarning(lcSignInCallback) << "ignored a sign-in callback without this attempt's state";
        return;
    }
    Q_EMIT callbackReceived(values);
}

} // namespace corvane::core
