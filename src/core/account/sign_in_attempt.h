#pragma once

#include "core/account/sign_in_settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

namespace corvane::core {

class Browser;

// One run of the OAuth authorization-code flow in the system browser: a fresh flow, a fresh
// state and PKCE pair, and a callback listener on the loopback interface that is closed again
// when the attempt ends. It ends exactly once, with `finished`, never from within start().
class SignInAttempt final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInAttempt)

public:
    struct Outcome
    {
        enum class Kind { Granted, Cancelled, Failed };
        Kind kind = Kind::Failed;
        QString text; // the access token when granted, else what went wrong
    };

    SignInAttempt(const SignInSettings &settings, Browser &browser, QObject *parent = nullptr);
    ~SignInAttempt() override;

    void start();
    // Ends the attempt as cancelled, e.g. when a new one starts.
    void cancel();

    // 32 bytes of the system's random generator, base64url without padding.
    static QString randomText();
    // The S256 challenge of a PKCE verifier.
    static QString challengeOf(const QString &verifier);

Q_SIGNALS:
    void finished(const corvane::core::SignInAttempt::Outcome &outcome);

private:
    void finish(Outcome::Kind kind, const QString &text);
    void finishLater(Outcome::Kind kind, const QString &text);
    void onTokenReply(QNetworkReply *reply);

    SignInSettings m_settings;
    Browser &m_browser;
    QNetworkAccessManager *m_network;
    QOAuthHttpServerReplyHandler *m_handler = nullptr;
    QOAuth2AuthorizationCodeFlow *m_flow = nullptr;
    QTimer m_timeout;
    QString m_verifier;
    bool m_done = false;
};

} // namespace corvane::core
