#pragma once

#include "core/account/user_dto.h"
#include "core/app/lifecycle.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace corvane::core {

class AuthService;
class Dialogs;
class GoogleSignInService;
class Navigator;
class Toaster;

// The sign-in state of the program: the start-up gate, the sign-in flow of the sign-in screen
// and the complete sign-out. It lives as long as the program, so sequences that end on another
// route (sign-in, sign-out) run here rather than in the page that starts them.
class AuthController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthController)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSigningOut READ isSigningOut NOTIFY isSigningOutChanged)

public:
    struct Ports
    {
        Navigator &navigator;
        Toaster &toaster;
        // Asks before another account's local records are erased; without it they never are,
        // and such a sign-in is turned down.
        Dialogs *dialogs = nullptr;
    };

    // Without a sign-in service (local mode) nobody signs in: the program works offline.
    AuthController(AuthService &auth,
                   GoogleSignInService *google,
                   Ports ports,
                   bool localMode,
                   QObject *parent = nullptr);

    void onReady() override;

    bool isLoggedIn() const { return m_isLoggedIn; }
    bool isLoading() const { return m_isLoading; }
    bool isSigningOut() const { return m_isSigningOut; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<UserDTO> &user() const { return m_user; }
    bool isLocalMode() const { return m_localMode; }

    // The start-up gate; failures are logged and leave the user where they are.
    QCoro::Task<> checkAuthStatus();
    // The sign-in screen's button: the provider in the browser, then the backend; "/home" on
    // success, the failure's text in errorMessage otherwise. A cancelled sign-in says nothing.
    QCoro::Task<> signInWithGoogle();
    // The backend half of the sign-in, with the provider's access token. When the local
    // records belong to another account, the user is asked first, told what would be erased,
    // and offered a backup file; cancelled, nothing changes and the new account is signed out.
    QCoro::Task<> serverCall(QString providerToken);
    // Refreshes the user from the backend; true unless the backend ended the session.
    QCoro::Task<bool> getUpdatedUser();
    void clearError();
    // Signs the provider out and returns to "/login"; local data stays.
    void logout();

    // The complete sign-out of the profile page: after the pause, every credential is deleted
    // (awaited), then every local record, and only then "/login" replaces the page. A failure
    // shows "Error" and leaves everything where it was. A call while one runs does nothing.
    // True when signed out.
    QCoro::Task<bool> signOutCompletely();
    void setSignOutPause(std::chrono::milliseconds pause) { m_signOutPause = pause; }

Q_SIGNALS:
    void isLoggedInChanged(bool isLoggedIn);
    void isLoadingChanged(bool isLoading);
    void isSigningOutChanged(bool isSigningOut);
    void errorMessageChanged();
    void userChanged();

private:
    void setLoggedIn(bool loggedIn);
    void setLoading(bool loading);
    void setSigningOut(bool signingOut);
    void setErrorMessage(std::optional<QString> message);
    void setUser(std::optional<UserDTO> user);
    void goTo(const QString &route);

    AuthService &m_auth;
    GoogleSignInService *m_google;
    Navigator &m_navigator;
    Toaster &m_toaster;
    Dialogs *m_dialogs;
    bool m_localMode = false;
    bool m_isLoggedIn = false;
    bool m_isLoading = false;
    bool m_isSigningOut = false;
    std::optional<QString> m_errorMessage;
    std::optional<UserDTO> m_user;
    std::chrono::milliseconds m_signOutPause{1000};
};

} // namespace corvane::core
