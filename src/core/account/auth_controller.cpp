/*
 * Drives the sign-in state for the interface. It asks AuthService whether a session exists,
 * refreshes the user, runs the Google sign-in and the token exchange with the backend, and signs
 * out, passing each new value to publish together with its change signal. Each coroutine checks,
 * after every suspension, that the controller still exists before it touches members, through a
 * QPointer or the busy scope's ownerAlive. Routes change through the navigator's offNamed. When
 * the exchange finds another account's data, a two-step dialog chooses between cancel, erase and
 * erase with a backup. In local mode no sign-in is tried and home is shown.
 */
#include "core/account/auth_controller.h"

#include "core/account/auth_service.h"
#include "core/account/google_sign_in_service.h"
#include "core/account/session_ended.h"
#include "core/app/busy_scope.h"
#include "core/app/dialogs.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/route_names.h"
#include "core/app/toaster.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAuth, "corvane.account")

namespace corvane::core {

namespace {

// Gives "1 server" for one and "12 servers" for twelve; recordsText only calls it for counts above
// zero.
QString counted(int count, const char *one, const char *many)
{
    return count == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                      : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

// "3 servers, 1 shortcut and 12 history entries"
QString recordsText(const AuthService::LocalRecords &records)
{
    QStringList parts;
    if (records.servers > 0)
        parts << counted(records.servers, "server", "servers");
    if (records.shortcuts > 0)
        parts << counted(records.shortcuts, "shortcut", "shortcuts");
    if (records.commands > 0)
        parts << counted(records.commands, "history entry", "history entries");
    // With every count at zero the sentence still reads, as "erases it from this computer: its
    // settings".
    if (parts.isEmpty())
        return QStringLiteral("its settings");
    // Servers 3, shortcuts 1, commands 12 give three parts; the last, "12 history entries", is
    // taken off and the rest are joined with commas, giving "3 servers, 1 shortcut and 12 history
    // entries".
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last
                           : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The backup question is asked only after the first dialog is confirmed, so declining the first
// returns cancel without showing the second.
QCoro::Task<AuthService::AccountSwitch>
askAboutAccountSwitch(Dialogs &dialogs, UserDTO user, AuthService::LocalRecords records)
{
    // Without an email the message names "another account" instead of an address.
    const QString who = user.email.value_or(QStringLiteral("another account"));
    QString message = QStringLiteral("The data on this computer belongs to another account. "
                                     "Signing in as %1 erases it from this computer: %2, with "
                                     "the saved passwords and keys.")
                          .arg(who, recordsText(records));
    if (records.notUploaded)
        message += QStringLiteral(" Some of these records were never uploaded and exist only "
                                  "here.");
    auto confirming = dialogs.confirm(QStringLiteral("Sign in as another account?"),
                                      message,
                                      QStringLiteral("Continue"),
                                      QStringLiteral("Cancel"));
    const bool erase = co_await confirming;
    if (!erase)
        co_return AuthService::AccountSwitch::cancel;
    auto offering = dialogs.confirm(
        QStringLiteral("Keep a backup?"),
        QStringLiteral("Keep the servers, shortcuts and history in a backup file in Corvane's "
                       "data folder before they are erased? Saved passwords and keys are not "
                       "part of it."),
        QStringLiteral("Keep a backup"),
        QStringLiteral("Erase without a backup"));
    const bool backUp = co_await offering;
    co_return backUp ? AuthService::AccountSwitch::eraseWithBackup
                     : AuthService::AccountSwitch::erase;
}

} // namespace

AuthController::AuthController(
    AuthService &auth, GoogleSignInService *google, Ports ports, bool localMode, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_google(google)
    , m_navigator(ports.navigator)
    , m_toaster(ports.toaster)
    , m_dialogs(ports.dialogs)
    , m_localMode(localMode)
{
    // The stored user is available at once, before checkAuthStatus has confirmed the session.
    m_user = m_auth.storedUser();
}

void AuthController::onReady()
{
    // The returned task is not awaited: it runs on its own, and its errors reach only the debug
    // log.
    checkAuthStatus();
}

QCoro::Task<> AuthController::checkAuthStatus()
{
    // Tracks whether the controller was destroyed while the coroutine was suspended; every resume
    // checks it before touching members.
    QPointer<AuthController> self(this);
    try {
        // Without a backend there is nobody to sign in to: the program works fully offline.
        if (m_localMode) {
            setLoggedIn(false);
            goTo(routes::home);
            co_return;
        }
        auto asking = m_auth.isLoggedIn();
        const bool loggedIn = co_await asking;
        if (!self)
            co_return;
        setLoggedIn(loggedIn);
        if (!loggedIn) {
            goTo(routes::login);
            co_return;
        }
        auto refreshing = getUpdatedUser();
        const bool stillSignedIn = co_await refreshing;
        // A false result means the session ended and getUpdatedUser has already gone to login, so
        // home must not follow.
        if (!self || !stillSignedIn)
            co_return;
        goTo(routes::home);
    } catch (const std::exception &error) {
        qCDebug(lcAuth).noquote() << "Auth status error: " + failureText(error);
    }
}

QCoro::Task<bool> AuthController::getUpdatedUser()
{
    QPointer<AuthController> self(this);
    try {
        auto fetching = m_auth.fetchCurrentUser();
        UserDTO user = co_await fetching;
        if (self)
            setUser(std::move(user));
    } catch (const SessionEnded &ended) {
        qCDebug(lcAuth).noquote() << "Fetch user error: " + ended.text();
        if (!self)
            co_return false;
        // The records stay; the token and the stored user are gone.
        setUser(std::nullopt);
        setLoggedIn(false);
        m_navigator.offNamed(routes::login);
        co_return false;
    } catch (const std::exception &error) {
        qCDebug(lcAuth).noquote() << "Fetch user error: " + failureText(error);
    }
    co_return true;
}

QCoro::Task<> AuthController::signInWithGoogle()
{
    // A second request while one is loading is ignored, as is any request when no Google service
    // was given.
    if (m_isLoading || !m_google)
        co_return;
    m_google->signOut();
    // Drives setLoading for the length of this call and, through ownerAlive, tells whether the
    // controller still exists after a suspension.
    BusyScope busy(this, &AuthController::setLoading);
    setErrorMessage(std::nullopt);
    try {
        auto signingIn = m_google->signIn();
        const std::optional<QString> token = co_await signingIn;
        // An empty token ends the attempt silently, with no error message set.
        if (!busy.ownerAlive() || !token)
            co_return;
        auto calling = serverCall(*token);
        co_await calling;
    } catch (const std::exception &error) {
        if (!busy.ownerAlive())
            co_return;
        const QString text = failureText(error);
        qCDebug(lcAuth).noquote() << "Google sign in error: " + text;
        setErrorMessage(text);
    }
}

QCoro::Task<> AuthController::serverCall(QString providerToken)
{
    QPointer<AuthController> self(this);
    AuthService::AccountSwitchQuestion ask;
    // Without dialogs the question is left empty.
    if (m_dialogs) {
        ask = [dialogs = m_dialogs](const UserDTO &user, AuthService::LocalRecords records) {
            return askAboutAccountSwitch(*dialogs, user, records);
        };
    }
    auto exchanging = m_auth.googleLogin(std::move(providerToken), std::move(ask));
    std::optional<AuthService::SignedIn> signedIn = co_await exchanging;
    if (!self)
        co_return;
    if (!signedIn) {
        // Nothing of the new session was kept; the provider's side goes too.
        if (m_google)
            m_google->signOut();
        m_toaster.show(Toast{QStringLiteral("Info"),
                             QStringLiteral("Not signed in: the data on this computer was kept"),
                             Toast::Position::Top,
                             Toast::Role::Info});
        co_return;
    }
    setUser(std::move(signedIn->user));
    setLoggedIn(true);
    m_navigator.offNamed(routes::home);
    // A path is present only when the service reports that a backup file was written.
    if (!signedIn->backupPath.isEmpty())
        m_toaster.show(
            Toast{QStringLiteral("Backup kept"),
                  QStringLiteral("The previous records were saved to %1").arg(signedIn->backupPath),
                  Toast::Position::Top,
                  Toast::Role::Info});
}

void AuthController::clearError()
{
    setErrorMessage(std::nullopt);
}

// Unlike signOutCompletely, this never calls m_auth.logout(): it resets only the state here and
// the provider's session, and it runs without suspending.
void AuthController::logout()
{
    setLoading(true);
    if (m_google)
        m_google->signOut();
    setUser(std::nullopt);
    setLoggedIn(false);
    goTo(routes::login);
    setLoading(false);
}

QCoro::Task<bool> AuthController::signOutCompletely()
{
    // A sign-out already running makes a second request return false at once.
    if (m_isSigningOut)
        co_return false;
    BusyScope busy(this, &AuthController::setSigningOut);
    // The pause runs before anything is erased, and the controller's survival is checked again
    // once it ends.
    auto pausing = QCoro::sleepFor(m_signOutPause);
    co_await pausing;
    if (!busy.ownerAlive())
        co_return false;
    try {
        auto wiping = m_auth.logout();
        co_await wiping;
    } catch (const std::exception &error) {
        // On failure, false is returned and the user, login state and route stay as they were; the
        // toast appears only if the controller still exists.
        if (busy.ownerAlive())
            m_toaster.showFailure(QStringLiteral("sign out"), error, Toast::Role::Error);
        co_return false;
    }
    if (!busy.ownerAlive())
        co_return false;
    if (m_google)
        m_google->signOut();
    setUser(std::nullopt);
    setLoggedIn(false);
    // Cleared here explicitly, before the navigation, rather than left to the busy scope's end.
    setSigningOut(false);
    // Last: this removes the page that asked for the sign-out.
    m_navigator.offNamed(routes::login);
    co_return true;
}

// Each setter hands publish the member, the new value and the change signal.
void AuthController::setLoggedIn(bool loggedIn)
{
    publish(this, m_isLoggedIn, loggedIn, &AuthController::isLoggedInChanged);
}

void AuthController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &AuthController::isLoadingChanged);
}

void AuthController::setSigningOut(bool signingOut)
{
    publish(this, m_isSigningOut, signingOut, &AuthController::isSigningOutChanged);
}

void AuthController::setErrorMessage(std::optional<QString> message)
{
    publish(this, m_errorMessage, std::move(message), &AuthController::errorMessageChanged);
}

void AuthController::setUser(std::optional<UserDTO> user)
{
    publish(this, m_user, std::move(user), &AuthController::userChanged);
}

void AuthController::goTo(const QString &route)
{
    // Navigates only when the route differs, so a repeated call leaves the current page in place.
    if (m_navigator.currentRoute() != route)
        m_navigator.offNamed(route);
}

} // namespace corvane::core
