/*
 * Signs the user in and out against the backend and keeps the session's pieces together: the token
 * in the secure store, and the user record and owner identity in the local store. googleLogin
 * checks the answer in signedInUser, settles an account switch through the caller's question, and
 * only then stores the session. fetchCurrentUser refreshes the user and, on a 401, drops the token
 * and the user while the records stay. logout wipes both stores.
 */
#include "core/account/auth_service.h"

#include "core/account/session_ended.h"
#include "core/records/storage_service.h"
#include "core/storage/secure_store.h"
#include "core/sync/backend_client.h"
#include "core/sync/backend_failure.h"
#include "core/sync/backend_response.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

namespace {

using json = nlohmann::ordered_json;

const QString googleLoginPath = QStringLiteral("/auth/google-login");
const QString mePath = QStringLiteral("/auth/me");

// Steps 2 to 5 of the login exchange: the user of a successful answer, else why not.
UserDTO signedInUser(const BackendClient::Response &response)
{
    // Any status but 200 fails first. For example, 500 becomes "Failed to login: 500", which
    // googleLogin wraps as "Login error: Failed to login: 500".
    if (response.status != 200)
        throw Failure(QStringLiteral("Failed to login: %1").arg(response.status));
    const json &body = response.body;
    if (!body.is_object())
        throw Failure(QStringLiteral("Invalid response format"));
    const auto success = body.find("success");
    const auto data = body.find("data");
    // Only a JSON boolean true counts, so the string "true" falls through to the message branch,
    // as does a missing or null data.
    if (success != body.end() && *success == json(true) && data != body.end() && !data->is_null()) {
        UserDTO user = UserDTO::fromJson(*data);
        // Without a token there is no session, whatever "success" says.
        if (user.accessToken && !user.accessToken->isEmpty())
            return user;
        throw Failure(QStringLiteral("Login failed"));
    }
    // For {"success": false, "message": "Blocked"} the backend's own text is thrown; a missing or
    // non-string message gives the generic text.
    const auto message = body.find("message");
    if (message != body.end() && message->is_string())
        throw Failure(QString::fromStdString(message->get<std::string>()));
    throw Failure(QStringLiteral("Login failed"));
}

} // namespace

AuthService::AuthService(SecureStore &secureStore, StorageService &storage, BackendClient *backend)
    : m_secureStore(secureStore)
    , m_storage(storage)
    , m_backend(backend)
{}

QCoro::Task<std::optional<QString>> AuthService::getAuthToken()
{
    auto reading = m_secureStore.read(BackendClient::tokenKey);
    co_return co_await reading;
}

QCoro::Task<bool> AuthService::isLoggedIn()
{
    // An empty stored token counts as signed out, the same as none.
    auto reading = getAuthToken();
    const auto token = co_await reading;
    co_return token && !token->isEmpty();
}

QCoro::Task<std::optional<AuthService::SignedIn>>
AuthService::googleLogin(QString providerToken, AccountSwitchQuestion ask)
{
    if (!m_backend)
        throw Failure(QStringLiteral("Login error: Exception: No account backend is configured"));
    BackendClient::Response response;
    try {
        auto posting
            = m_backend->post(googleLoginPath, json{{"idToken", providerToken.toStdString()}});
        response = co_await posting;
    } catch (const BackendFailure &failure) {
        throw Failure(QStringLiteral("Network error: ") + failure.message());
    }
    std::optional<UserDTO> user;
    try {
        user = signedInUser(response);
    } catch (const std::exception &error) {
        throw Failure(QStringLiteral("Login error: ") + failureText(error));
    }
    SignedIn signedIn{*user, {}};
    // An empty owner means no account claims the local records, so they are adopted; the same
    // identity signing in again also skips the question.
    const QString owner = m_storage.sessionOwner();
    if (!owner.isEmpty() && owner != user->identity()) {
        // The records here are another user's: they must not reach this account, and they
        // are not erased without the user's word.
        AccountSwitch choice = AccountSwitch::cancel;
        // Without a question the choice stays cancel, so another account's records are kept and
        // nothing of the new session is stored.
        if (ask) {
            auto asking = ask(*user, localRecords());
            choice = co_await asking;
        }
        if (choice == AccountSwitch::cancel)
            co_return std::nullopt;
        // The backup runs before any erase; if it throws, the function stops here and the records
        // are untouched.
        if (choice == AccountSwitch::eraseWithBackup) {
            try {
                auto backingUp = backUpLocalRecords();
                signedIn.backupPath = co_await backingUp;
            } catch (const std::exception &error) {
                throw Failure(QStringLiteral("Login error: the local records could not be "
                                             "backed up, so nothing was erased: ")
                              + failureText(error));
            }
        }
        try {
            // A failure while wiping stops here, before anything of the new session is kept.
            auto wiping = logout();
            co_await wiping;
        } catch (const std::exception &error) {
            throw Failure(QStringLiteral("Login error: ") + failureText(error));
        }
    }
    try {
        auto keeping = keepSession(*user);
        co_await keeping;
    } catch (const std::exception &error) {
        throw Failure(QStringLiteral("Login error: ") + failureText(error));
    }
    co_return signedIn;
}

AuthService::LocalRecords AuthService::localRecords() const
{
    LocalRecords records;
    records.servers = static_cast<int>(m_storage.serverRecordCount());
    records.shortcuts = static_cast<int>(m_storage.shortcutRecordCount());
    records.commands = static_cast<int>(m_storage.commandRecordCount());
    records.notUploaded = m_storage.isUploadPending();
    return records;
}

QCoro::Task<QString> AuthService::backUpLocalRecords()
{
    auto writing = m_storage.writeBackup();
    const QString path = co_await writing;
    co_return path;
}

// Only reached after googleLogin found a backend, so m_backend is not null. The order is token,
// user, owner and upload mark; a failure stops the chain where it is.
QCoro::Task<> AuthService::keepSession(const UserDTO &user)
{
    const QString identity = user.identity();
    auto storingToken = m_backend->storeToken(*user.accessToken);
    co_await storingToken;
    auto storingUser = m_storage.saveStoredUser(user.toStoredJson());
    co_await storingUser;
    auto owning = m_storage.setSessionOwner(identity);
    co_await owning;
    auto marking = m_storage.markLocalRecordsForUpload();
    co_await marking;
}

QCoro::Task<UserDTO> AuthService::fetchCurrentUser()
{
    auto reading = getAuthToken();
    const auto token = co_await reading;
    if (!token || token->isEmpty())
        throw Failure(QStringLiteral("No auth token found"));
    if (!m_backend)
        throw Failure(QStringLiteral("Network error: no account backend is configured"));
    BackendClient::Response response;
    try {
        auto fetching = m_backend->get(mePath);
        response = co_await fetching;
    } catch (const BackendFailure &failure) {
        // Any status but 401 is a plain network failure; a 401, whether thrown or returned as a
        // response, ends the session below.
        if (failure.status() != 401)
            throw Failure(QStringLiteral("Network error: ") + failure.message());
        // Fall through to end the session outside the handler: it has to await.
        response.status = 401;
    }
    if (response.status == 401) {
        auto ending = endSession();
        co_await ending;
        throw SessionEnded(
            QStringLiteral("Network error: GET %1 was answered with status 401").arg(mePath));
    }
    if (response.status != 200 || !response.body.is_object())
        throw Failure(QStringLiteral("Failed to fetch user data"));
    const UserDTO user = UserDTO::fromJson(response.body);
    // A renewed token replaces the stored one; an absent or empty one leaves the stored token as
    // it was.
    if (user.accessToken && !user.accessToken->isEmpty()) {
        auto storingToken = m_backend->storeToken(*user.accessToken);
        co_await storingToken;
    }
    auto storingUser = m_storage.saveStoredUser(user.toStoredJson());
    co_await storingUser;
    co_return user;
}

std::optional<UserDTO> AuthService::storedUser() const
{
    const json stored = m_storage.getStoredUser();
    // A missing or non-object record, or one that fromJson rejects, reads as no user rather than
    // as a failure.
    if (!stored.is_object())
        return std::nullopt;
    try {
        return UserDTO::fromJson(stored);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<> AuthService::endSession()
{
    // Only called from fetchCurrentUser after its backend check. Unlike logout, this keeps the
    // local records; only the token and the stored user go.
    m_backend->endSession();
    auto forgetting = m_backend->forgetToken();
    co_await forgetting;
    auto removing = m_storage.removeStoredUser();
    co_await removing;
}

QCoro::Task<> AuthService::logout()
{
    if (m_backend)
        m_backend->endSession();
    auto wiping = m_secureStore.removeAll();
    // If removing the secure entries throws, clearAllData never runs, so a failed sign-out leaves
    // the local records in place.
    co_await wiping;
    auto erasing = m_storage.clearAllData();
    co_await erasing;
}

} // namespace corvane::core
