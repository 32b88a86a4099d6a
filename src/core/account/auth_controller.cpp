#include "core/account/auth_controller.h"

#include "core/account/auth_service.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/route_names.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAuth, "corvane.account")

namespace corvane::core {

AuthController::AuthController(AuthService &auth,
                               Navigator &navigator,
                               bool localMode,
                               QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_navigator(navigator)
    , m_localMode(localMode)
{}

void AuthController::onReady()
{
    checkAuthStatus();
}

QCoro::Task<> AuthController::checkAuthStatus()
{
    QPointer<AuthController> self(this);
    try {
        // Without a backend there is nobody to sign in to: the program works fully offline.
        bool loggedIn = m_localMode;
        if (!loggedIn) {
            auto asking = m_auth.isLoggedIn();
            loggedIn = co_await asking;
        }
        if (!self)
            co_return;
        setLoggedIn(loggedIn && !m_localMode);
        goTo(loggedIn ? routes::home : routes::login);
    } catch (const std::exception &error) {
        qCDebug(lcAuth).noquote() << "Auth status error: " + failureText(error);
    }
}

void AuthController::setLoggedIn(bool loggedIn)
{
    publish(this, m_isLoggedIn, loggedIn, &AuthController::isLoggedInChanged);
}

void AuthController::goTo(const QString &route)
{
    if (m_navigator.currentRoute() != route)
        m_navigator.offNamed(route);
}

} // namespace corvane::core
