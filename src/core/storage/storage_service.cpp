/*
 * Keeps the server list, shortcuts, command history, preferences and signed-in user as JSON values
 * under fixed keys of a PreferenceStore. When a BackendClient is present, it also mirrors saved
 * servers and shortcuts to the backend and reads them back from it. Reads go through list(), so
 * callers always receive an array. Saves write locally first and then post to the backend, and
 * backend failures are only logged. The synced getters overwrite the local list with the backend's
 * copy and fall back to the local list on failure. Fetching servers also starts writing their
 * secrets to the secure store without waiting for it to finish.
 */
#include "core/storage/storage_service.h"

#include "core/app/failure.h"
#include "core/storage/preference_store.h"
#include "core/storage/secure_store.h"
#include "core/sync/backend_client.h"
#include "core/sync/sync_log.h"
#include "core/sync/user_data.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane::core {

namespace {

constexpr const char *serversKey = "servers";
constexpr const char *shortcutsKey = "shortcuts";
constexpr const char *commandsKey = "commands";
constexpr const char *preferencesKey = "preferences";
constexpr const char *userKey = "user_data";

// An entry matches only if it has an "id" that is a string equal to `id`; entries without one
// never match a non-empty id.
bool hasId(const nlohmann::ordered_json &entry, const std::string &id)
{
    const auto it = entry.find("id");
    return it != entry.end() && it->is_string() && it->get_ref<const std::string &>() == id;
}

// A missing or non-string field yields an empty string, so such an item never equals a non-empty
// wanted name.
std::string stringField(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QString reason(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

using Secrets = QList<std::pair<QString, QString>>;

// The keys under which the connect sequence looks for a server's secrets.
Secrets secretsOf(const ServerModel &server)
{
    // Only the secrets the record carries become entries. For id "a1" with a password and a
    // passphrase, this yields password_a1 and passphrase_a1.
    Secrets secrets;
    if (server.password)
        secrets.append({QStringLiteral("password_") + server.id, *server.password});
    if (server.privateKey)
        secrets.append({QStringLiteral("private_key_") + server.id, *server.privateKey});
    if (server.privateKeyPassphrase)
        secrets.append({QStringLiteral("passphrase_") + server.id, *server.privateKeyPassphrase});
    return secrets;
}

// Runs detached: a failed write costs that server its secret, not the synced read.
QCoro::Task<> writeSecrets(SecureStore &store, Secrets secrets)
{
    // Each write is awaited in turn; a failed one is logged and the loop goes on to the next key.
    for (auto &[key, value] : secrets) {
        try {
            co_await store.write(key, value);
        } catch (const std::exception &error) {
            qCDebug(lcSync) << "Could not keep the restored secret" << key << ":" << reason(error);
        }
    }
}

} // namespace

StorageService::StorageService(PreferenceStore &store, QString documentsPath)
    : m_store(store)
    , m_documentsPath(std::move(documentsPath))
{}

// This is the constructor that takes a backend and a secure store, which the synced reads and
// restoreSecrets use.
StorageService::StorageService(PreferenceStore &store,
                               QString documentsPath,
                               BackendClient *backend,
                               SecureStore &secureStore)
    : m_store(store)
    , m_documentsPath(std::move(documentsPath))
    , m_backend(backend)
    , m_secureStore(&secureStore)
{}

void StorageService::onInit()
{
    // The path is copied into the lambda because the lambda runs on a pool thread.
    const QString base = m_documentsPath;
    // Folder creation is disk work: keep it off the UI thread.
    (void) QtConcurrent::run([base] {
        QDir().mkpath(base + QStringLiteral("/exports"));
        QDir().mkpath(base + QStringLiteral("/backups"));
    });
}

StorageService::json StorageService::list(const char *key) const
{
    // A missing, null or non-array value becomes an empty array, so callers can iterate without
    // checking.
    json value = m_store.value(key);
    return value.is_array() ? value : json::array();
}

StorageService::json StorageService::getAllServers() const
{
    return list(serversKey);
}

ServerModel StorageService::getServer(const QString &id) const
{
    // The first entry with the id wins; if none matches, a Failure naming the id is thrown.
    const std::string wanted = id.toStdString();
    for (const auto &entry : list(serversKey)) {
        if (hasId(entry, wanted))
            return ServerModel::fromJson(entry);
    }
    throw Failure(QStringLiteral("Server not found: %1").arg(id));
}

StorageService::json StorageService::getAllShortcuts() const
{
    return list(shortcutsKey);
}

StorageService::json StorageService::getAllCommands() const
{
    return list(commandsKey);
}

StorageService::json StorageService::getAllPreferences() const
{
    json value = m_store.value(preferencesKey);
    return value.is_object() ? value : json::object();
}

StorageService::json StorageService::getStoredUser() const
{
    // Anything but an object yields a null value, which tells callers no user is stored.
    json value = m_store.value(userKey);
    return value.is_object() ? value : json();
}

QCoro::Task<> StorageService::replaceOrAppend(const char *key, json entry)
{
    json entries = list(key);
    // An entry without an id uses the empty id and so replaces only an entry whose id is the empty
    // string; otherwise it is appended. A replaced entry keeps its position.
    const std::string id = entry.value("id", std::string());
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const json &existing) {
        return hasId(existing, id);
    });
    if (it != entries.end())
        *it = std::move(entry);
    else
        entries.push_back(std::move(entry));
    co_await m_store.write(key, std::move(entries));
}

QCoro::Task<> StorageService::removeById(const char *key, const QString &id)
{
    json entries = list(key);
    const std::string wanted = id.toStdString();
    json kept = json::array();
    // Every entry with the id is dropped, duplicates included; the list is rewritten even when
    // nothing matched.
    for (auto &entry : entries) {
        if (!hasId(entry, wanted))
            kept.push_back(std::move(entry));
    }
    co_await m_store.write(key, std::move(kept));
}

QCoro::Task<> StorageService::saveServer(ServerModel server)
{
    // The record is saved locally first; a backend that rejects the mirror does not fail the save.
    co_await replaceOrAppend(serversKey, server.toJson());
    co_await mirror(userdata::serverItem(server));
}

QCoro::Task<> StorageService::deleteServer(QString id)
{
    co_await removeById(serversKey, id);
    co_await mirrorDelete(id);
}

QCoro::Task<> StorageService::replaceServers(json servers)
{
    co_await m_store.write(serversKey, std::move(servers));
}

QCoro::Task<> StorageService::saveShortcut(json shortcut)
{
    // The mirrored item is built before `shortcut` is moved into the list.
    json item = userdata::shortcutItem(shortcut);
    co_await replaceOrAppend(shortcutsKey, std::move(shortcut));
    co_await mirror(std::move(item));
}

QCoro::Task<> StorageService::deleteShortcut(QString id)
{
    co_await removeById(shortcutsKey, id);
}

QCoro::Task<> StorageService::deleteAllShortcuts()
{
    co_await m_store.remove(shortcutsKey);
}

QCoro::Task<> StorageService::saveCommand(json command)
{
    json commands = list(commandsKey);
    // The newest command goes first and at most one entry is dropped, so at the limit the oldest
    // is the one that falls off.
    commands.insert(commands.begin(), std::move(command));
    if (commands.size() > static_cast<size_t>(commandHistoryLimit))
        commands.erase(commands.end() - 1);
    co_await m_store.write(commandsKey, std::move(commands));
}

QCoro::Task<> StorageService::clearCommandHistory()
{
    co_await m_store.remove(commandsKey);
}

QCoro::Task<> StorageService::savePreference(QString name, json value)
{
    // The whole preferences object is rewritten; an existing name is overwritten.
    json preferences = getAllPreferences();
    preferences[name.toStdString()] = std::move(value);
    co_await m_store.write(preferencesKey, std::move(preferences));
}

QCoro::Task<> StorageService::clearAllData()
{
    co_await m_store.erase();
}

QCoro::Task<> StorageService::mirror(json item)
{
    // Without a backend, saves stay local only.
    if (!m_backend)
        co_return;
    try {
        co_await m_backend->post(userdata::itemsPath, std::move(item));
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "The backend did not take a saved record:" << reason(error);
    }
}

QCoro::Task<> StorageService::mirrorDelete(QString id)
{
    if (!m_backend)
        co_return;
    try {
        co_await m_backend->deleteResource(userdata::itemPath(id));
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "The backend did not delete a record:" << reason(error);
    }
}

QCoro::Task<StorageService::json> StorageService::getAllServersSynced()
{
    if (m_backend) {
        try {
            // When the fetch succeeds, the local list has already been replaced; on failure, the
            // local list as it stands is returned.
            co_return co_await fetchServers();
        } catch (const std::exception &error) {
            qCDebug(lcSync) << "Keeping the local server list:" << reason(error);
        }
    }
    co_return getAllServers();
}

QCoro::Task<StorageService::json> StorageService::fetchServers()
{
    const BackendClient::Response response
        = co_await m_backend->get(userdata::listPath(userdata::serverType));
    // Anything but status 200 with an array body throws, and getAllServersSynced catches it.
    if (response.status != 200 || !response.body.is_array())
        throw Failure(QStringLiteral("no usable server list, status %1")
                          .arg(response.status));
    json servers = json::array();
    for (const json &item : response.body) {
        // The server record is the item's "data" object; items without one are skipped.
        const auto data = item.is_object() ? item.find("data") : item.end();
        if (data != item.end() && data->is_object())
            servers.push_back(*data);
    }
    // The fetched list replaces the local one as it is, so a 200 with an empty array empties the
    // local server list.
    restoreSecrets(servers);
    co_await replaceServers(servers);
    co_return servers;
}

void StorageService::restoreSecrets(const json &servers)
{
    Secrets secrets;
    for (const json &entry : servers) {
        try {
            // An entry that does not parse gives no secrets but stays in `servers`.
            secrets.append(secretsOf(ServerModel::fromJson(entry)));
        } catch (const std::exception &error) {
            // Kept in the list all the same; reading the list into records will report it.
            qCDebug(lcSync) << "A synced server is not a valid record:" << reason(error);
        }
    }
    // Not awaited: the list is usable before the keyring has taken every secret.
    writeSecrets(*m_secureStore, std::move(secrets));
}

QCoro::Task<StorageService::json> StorageService::getShortcutsListSynced()
{
    if (m_backend) {
        try {
            // The result is re-read from the local store, which holds the fetched shortcuts on
            // success.
            co_await fetchShortcuts();
        } catch (const std::exception &error) {
            qCDebug(lcSync) << "Keeping the local shortcuts:" << reason(error);
        }
    }
    co_return getAllShortcuts();
}

QCoro::Task<> StorageService::fetchShortcuts()
{
    const BackendClient::Response response
        = co_await m_backend->get(userdata::listPath(userdata::scriptType));
    // Unlike the server list, a 200 whose body is not an array stores an empty shortcut list.
    if (response.status != 200)
        throw Failure(
            QStringLiteral("the shortcuts came back with status %1").arg(response.status));
    // Script templates share the type; only the items named for shortcuts are shortcuts.
    const std::string wanted = userdata::shortcutsName.toStdString();
    // Every item of the script type whose name differs is left out of the local list.
    json shortcuts = json::array();
    for (const json &item : response.body.is_array() ? response.body : json::array()) {
        if (!item.is_object() || stringField(item, "name") != wanted)
            continue;
        const auto data = item.find("data");
        if (data != item.end() && data->is_object())
            shortcuts.push_back(*data);
    }
    co_await m_store.write(shortcutsKey, std::move(shortcuts));
}

QCoro::Task<> StorageService::deleteAllDataFromServer()
{
    // Without a backend this does nothing, and a backend failure is only logged, so the caller
    // sees success either way.
    if (!m_backend)
        co_return;
    try {
        co_await m_backend->deleteResource(userdata::deleteAllPath);
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "The backend did not delete the user's data:" << reason(error);
    }
}

} // namespace corvane::core
