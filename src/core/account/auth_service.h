#pragma once

#include "core/account/user_dto.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvane::core {

class BackendClient;
class SecureStore;
class StorageService;

// The backend sign-in service. The session token lives in the secure store under "auth_token",
// bound to the backend it came from; the user's record in the local store under "user_data".
//
// Failures read as the sign-in screen shows them: "Network error: " and the client's message
// when the backend cannot be reached or refuses with a status, "Login error: " and the inner
// failure's text for an answer that is not a successful sign-in.
class AuthService final
{
public:
    // Without a backend client (local mode) nobody can sign in.
    AuthService(SecureStore &secureStore, StorageService &storage, BackendClient *backend);

    QCoro::Task<std::optional<QString>> getAuthToken();
    // True when a non-empty session token is stored.
    QCoro::Task<bool> isLoggedIn();

    // Exchanges the provider's access token for the backend's session. When the local data
    // belongs to a different user than the one signing in, it is erased first; records made
    // without an account are uploaded before the next synced read.
    QCoro::Task<UserDTO> googleLogin(QString providerToken);
    // Refreshes the stored user from "/auth/me". A 401 answer ends the session (SessionEnded):
    // the token and the stored user are removed, the local records stay.
    QCoro::Task<UserDTO> fetchCurrentUser();
    // The stored user, or nullopt when none is stored or it cannot be read.
    std::optional<UserDTO> storedUser() const;

    // The complete sign-out: answers still on their way are dropped, every entry of the
    // secure store is deleted (awaited: a locked keyring fails it before anything else is
    // touched), then the local store is erased.
    QCoro::Task<> logout();

    bool hasBackend() const { return m_backend != nullptr; }

private:
    QCoro::Task<> endSession();
    QCoro::Task<> keepSession(const UserDTO &user);

    SecureStore &m_secureStore;
    StorageService &m_storage;
    BackendClient *m_backend;
};

} // namespace corvane::core
