#pragma once

#include "core/account/user_dto.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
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
    // What the local store holds of the account that used this computer before.
    struct LocalRecords
    {
        int servers = 0;
        int shortcuts = 0;
        int commands = 0; // command history entries
        // Records were made or changed here and never reached that account's backend.
        bool notUploaded = false;
    };
    // What to do with another account's local records when a different user signs in.
    enum class AccountSwitch {
        cancel,          // keep everything; the new account is not signed in
        eraseWithBackup, // keep a backup file of the local records, then erase them
        erase,           // erase them
    };
    // Asked only when the local records belong to another account than `user`.
    using AccountSwitchQuestion
        = std::function<QCoro::Task<AccountSwitch>(const UserDTO &user, LocalRecords records)>;
    struct SignedIn
    {
        UserDTO user;
        QString backupPath; // the backup file written before the erase, if any
    };

    // Without a backend client (local mode) nobody can sign in.
    AuthService(SecureStore &secureStore, StorageService &storage, BackendClient *backend);

    QCoro::Task<std::optional<QString>> getAuthToken();
    // True when a non-empty session token is stored.
    QCoro::Task<bool> isLoggedIn();

    // Exchanges the provider's access token for the backend's session. When the local data
    // belongs to a different user than the one signing in, `ask` decides: erased (after a
    // backup, if chosen) or kept, in which case nothing of the new session is stored and
    // nullopt is the answer; without `ask` it is kept. Records made without an account are
    // uploaded before the next synced read.
    QCoro::Task<std::optional<SignedIn>> googleLogin(QString providerToken,
                                                     AccountSwitchQuestion ask = {});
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

    // Writes the local records (servers, shortcuts, history, preferences; secrets only as the
    // markers the store holds) to a new file readable by the owner only, next to the store;
    // resolves to its path.
    QCoro::Task<QString> backUpLocalRecords();

private:
    QCoro::Task<> endSession();
    QCoro::Task<> keepSession(const UserDTO &user);
    LocalRecords localRecords() const;

    SecureStore &m_secureStore;
    StorageService &m_storage;
    BackendClient *m_backend;
};

} // namespace corvane::core
