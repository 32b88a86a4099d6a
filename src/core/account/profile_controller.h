#pragma once

#include "core/account/user_dto.h"
#include "core/app/lifecycle.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace corvane::core {

class AuthController;
class Dialogs;
class StorageService;
class Toaster;

// The profile page's state: the stored user and the sign-out, which asks first and then runs
// in the long-lived AuthController, since it ends by removing this page and its controller.
class ProfileController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileController)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoggingOut READ isLoggingOut NOTIFY isLoggingOutChanged)

public:
    ProfileController(StorageService &storage,
                      AuthController &auth,
                      Dialogs &dialogs,
                      Toaster &toaster,
                      QObject *parent = nullptr);

    void onInit() override;

    const std::optional<UserDTO> &user() const { return m_user; }
    bool isLoading() const { return m_isLoading; }
    bool isLoggingOut() const;

    void loadUserData();
    // "First Last" with both names; else the e-mail address up to its "@"; else "User".
    QString fullName() const;
    // Asks for confirmation, then starts the complete sign-out. Nothing happens while one runs.
    QCoro::Task<> logout();

    static QString confirmationText();

Q_SIGNALS:
    void userChanged();
    void isLoadingChanged(bool isLoading);
    void isLoggingOutChanged(bool isLoggingOut);

private:
    void setLoading(bool loading);

    StorageService &m_storage;
    AuthController &m_auth;
    Dialogs &m_dialogs;
    Toaster &m_toaster;
    std::optional<UserDTO> m_user;
    bool m_isLoading = false;
    bool m_asking = false;
};

} // namespace corvane::core
