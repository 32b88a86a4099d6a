#pragma once

#include "core/account/sign_in_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace corvane::core {

class Browser;
class SignInAttempt;

// The provider's sign-in in the system browser, with the loopback redirect. Each sign-in is an
// attempt of its own; starting one ends the one before as cancelled.
class GoogleSignInService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoogleSignInService)

public:
    GoogleSignInService(SignInSettings settings, Browser &browser, QObject *parent = nullptr);
    ~GoogleSignInService() override;

    // The provider's access token, or nullopt when the user cancelled. Fails when the provider
    // refuses, the callback port is taken or the time-out passes.
    QCoro::Task<std::optional<QString>> signIn();
    // Forgets the provider's token and ends an attempt still running.
    void signOut();

    const QString &token() const { return m_token; }

private:
    SignInSettings m_settings;
    Browser &m_browser;
    QPointer<SignInAttempt> m_attempt;
    QString m_token;
};

} // namespace corvane::core
