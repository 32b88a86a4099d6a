#pragma once

#include "core/app/lifecycle.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace corvane::core {

class AuthService;
class Navigator;

// Decides where the user goes after the splash screen: home when signed in (or when no
// backend is configured at all), else the sign-in screen.
class AuthController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthController)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)

public:
    AuthController(AuthService &auth,
                   Navigator &navigator,
                   bool localMode,
                   QObject *parent = nullptr);

    void onReady() override;

    bool isLoggedIn() const { return m_isLoggedIn; }

    // The start-up gate; failures are logged and leave the user where they are.
    QCoro::Task<> checkAuthStatus();

Q_SIGNALS:
    void isLoggedInChanged(bool loggedIn);

private:
    void setLoggedIn(bool loggedIn);
    void goTo(const QString &route);

    AuthService &m_auth;
    Navigator &m_navigator;
    bool m_localMode = false;
    bool m_isLoggedIn = false;
};

} // namespace corvane::core
