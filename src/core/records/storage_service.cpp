/*
 * Keeps the user's servers, shortcuts, command history, preferences and session data as JSON
 * values in a preference store, and mirrors server and shortcut changes to the backend when one is
 * given. Server records pass through withMarkers() on the way into the store, so their secrets sit
 * there only as the vault marker. When a server goes out, withVaultSecrets() swaps those markers
 * back for what the vault holds. The synced reads first upload any records flagged as pending,
 * then replace the local server or shortcut list with the backend's. For servers, the fetched
 * secrets are restored into the vault without waiting, and local key-file paths the backend never
 * sees are kept. Each write reads the current value, changes a copy and writes it back whole.
 */
#include "core/records/storage_service.h"

#include "core/app/failure.h"
#include "core/records/mirrored_server_item.h"
#include "core/storage/preference_store.h"
#include "core/storage/secret_keys.h"
#include "core/storage/secure_store.h"
#include "core/sync/backend_client.h"
#include "core/sync/backend_response.h"
#include "core/sync/sync_log.h"
#include "core/sync/user_data.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace corvane::core {

namespace {

// Logs the moving of server secrets from the local store to the vault.
Q_LOGGING_CATEGORY(lcVault, "corvane.storage.vault")

constexpr const char *serversKey = "servers";
constexpr const char *shortcutsKey = "shortcuts";
constexpr const char *commandsKey = "commands";
constexpr const char *preferencesKey = "preferences";
constexpr const char *userKey = "user_data";
constexpr const char *uploadPendingKey = "sync_upload_pending";
constexpr const char *sessionOwnerKey = "session_owner";

bool hasId(const nlohmann::ordered_json &entry, const std::string &id)
{
    // An entry whose id is missing or not a string never matches.
    const auto it = entry.find("id");
    return it != entry.end() && it->is_string() && it->get_ref<const std::string &>() == id;
}

std::string stringField(const nlohmann::ordered_json &object, const char *key)
{
    // A missing key or a non-string value both give an empty string, which callers read as no id.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QString reason(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

using Secrets = QList<std::pair<QString, QString>>;

// A record's secret fields and the vault keys (followed by the record's id) under which the
// connect sequence looks for their secrets.
struct SecretField
{
    const char *name;
    QString (*vaultKeyOf)(const QString &serverId);
};
// withMarkers(), secretsOf(), withVaultSecrets() and moveSecretsToVault() all walk this table. A
// secret field that is not listed here is stored in plain text and is neither filled from nor
// moved to the vault.
constexpr SecretField secretFields[] = {{"password", &secretkeys::password},
                                        {"privateKey", &secretkeys::privateKey},
                                        {"privateKeyPassphrase", &secretkeys::passphrase},
                                        {ServerModel::certificateField, &secretkeys::certificate}};

const std::string &marker()
{
    // Built once on first use, so each comparison in holdsSecret() reuses the same string.
    static const std::string text = ServerModel::secretMarker.toStdString();
    return text;
}

QString vaultKey(const SecretField &field, const QString &id)
{
    return field.vaultKeyOf(id);
}

// A scrambled secret held by the record itself, as opposed to a marker or no secret at all.
bool holdsSecret(const nlohmann::ordered_json &record, const SecretField &field)
{
    const auto it = record.find(field.name);
    // A field holding the marker, null or a non-string value counts as holding no secret.
    return it != record.end() && it->is_string() && it->get_ref<const std::string &>() != marker();
}

// What the local store keeps of a record: its secrets only as markers.
nlohmann::ordered_json withMarkers(nlohmann::ordered_json record)
{
    // A non-object entry is stored as it came, and reading it as a record fails later.
    if (!record.is_object())
        return record;
    for (const SecretField &field : secretFields) {
        if (holdsSecret(record, field))
            record[field.name] = marker();
    }
    return record;
}

Secrets secretsOf(const nlohmann::ordered_json &record)
{
    const QString id = QString::fromStdString(stringField(record, "id"));
    Secrets secrets;
    for (const SecretField &field : secretFields) {
        // Only scrambled values are collected; a field with the marker already has its secret in
        // the vault.
        if (holdsSecret(record, field))
            secrets.append({vaultKey(field, id),
                            QString::fromStdString(record.at(field.name).get<std::string>())});
    }
    return secrets;
}

// The backend's copy of a record lacks what stays on this computer: a key left in its file,
// with its passphrase. Kept from the local record as long as the synced one has no key of its
// own.
void keepLocalKeyFiles(nlohmann::ordered_json &fetched, const nlohmann::ordered_json &local)
{
    for (nlohmann::ordered_json &entry : fetched) {
        const std::string id = stringField(entry, "id");
        const auto key = entry.find("privateKey");
        // An entry without an id, or one whose privateKey is a string (a key from the backend),
        // takes nothing from the local record.
        if (id.empty() || (key != entry.end() && key->is_string()))
            continue;
        const auto mine = std::find_if(
            local.begin(), local.end(), [&id](const auto &record) { return hasId(record, id); });
        // Only a local record that uses a key file contributes. Its certificate path and any
        // non-null passphrase come along with the key path.
        if (mine == local.end() || !mine->contains(ServerModel::keyPathField))
            continue;
        entry[ServerModel::keyPathField] = mine->at(ServerModel::keyPathField);
        const auto certificatePath = mine->find(ServerModel::certificatePathField);
        if (certificatePath != mine->end())
            entry[ServerModel::certificatePathField] = *certificatePath;
        const auto passphrase = mine->find("privateKeyPassphrase");
        if (passphrase != mine->end() && !passphrase->is_null())
            entry["privateKeyPassphrase"] = *passphrase;
    }
}

// Reads the whole list before anything is handed out, so a bad entry fails the read and a
// caller's list stays as it was.
template<class Record>
QList<Record> readRecords(const nlohmann::ordered_json &list)
{
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(list.size()));
    for (const auto &entry : list)
        records.append(Record::fromJson(entry));
    return records;
}

// Runs detached: a failed write costs that server its secret, not the synced read. A session
// that ends meanwhile (a sign-out wiping the secure store) stops it, so no secret of the
// signed-out user is written back after the wipe.
QCoro::Task<> writeSecrets(SecureStore &store,
                           QPointer<BackendClient> backend,
                           quint64 generation,
                           Secrets secrets)
{
    for (auto &[key, value] : secrets) {
        // The session is checked before each write. A sign-out between two writes stops the rest,
        // while a write already under way is allowed to finish.
        if (!backend || backend->sessionGeneration() != generation)
            co_return;
        try {
            auto writing = store.write(key, value);
            co_await writing;
        } catch (const std::exception &error) {
            qCDebug(lcSync) << "Could not keep the restored secret" << key << ":" << reason(error);
        }
    }
}

} // namespace

// Without a backend, saveServer() stops after the local write, and mirror(), mirrorDelete() and
// the synced reads do nothing beyond the local list.
StorageService::StorageService(PreferenceStore &store, QString documentsPath)
    : m_store(store)
    , m_documentsPath(std::move(documentsPath))
{}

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
    const QString base = m_documentsPath;
    // Folder creation is disk work: keep it off the UI thread.
    (void)QtConcurrent::run([base] {
        QDir().mkpath(base + QStringLiteral("/exports"));
        QDir().mkpath(base + QStringLiteral("/backups"));
    });
}

StorageService::json StorageService::list(const char *key) const
{
    json value = m_store.value(key);
    // A missing or non-array value reads as an empty array, so every list reader and writer starts
    // from an array.
    return value.is_array() ? value : json::array();
}

QList<ServerModel> StorageService::getAllServers() const
{
    return readRecords<ServerModel>(list(serversKey));
}

ServerModel StorageService::getServer(const QString &id) const
{
    const std::string wanted = id.toStdString();
    // The first entry with the id is read; when no entry has it, this throws.
    for (const auto &entry : list(serversKey)) {
        if (hasId(entry, wanted))
            return ServerModel::fromJson(entry);
    }
    throw Failure(QStringLiteral("Server not found: %1").arg(id));
}

QList<ShortcutModel> StorageService::getAllShortcuts() const
{
    return readRecords<ShortcutModel>(list(shortcutsKey));
}

QList<CommandModel> StorageService::getAllCommands() const
{
    return readRecords<CommandModel>(list(commandsKey));
}

StorageService::json StorageService::getAllPreferences() const
{
    json value = m_store.value(preferencesKey);
    return value.is_object() ? value : json::object();
}

StorageService::json StorageService::getStoredUser() const
{
    json value = m_store.value(userKey);
    // A missing or non-object user reads as a null JSON value, whereas missing preferences read as
    // an empty object.
    return value.is_object() ? value : json();
}

QCoro::Task<> StorageService::replaceOrAppend(const char *key, json entry)
{
    json entries = list(key);
    const std::string id = entry.value("id", std::string());
    // A matching entry is replaced where it stands, keeping its place in the list; a new id is
    // appended at the end.
    const auto it = std::find_if(
        entries.begin(), entries.end(), [&](const json &existing) { return hasId(existing, id); });
    if (it != entries.end())
        *it = std::move(entry);
    else
        entries.push_back(std::move(entry));
    auto writing = m_store.write(key, std::move(entries));
    co_await writing;
}

QCoro::Task<> StorageService::removeById(const char *key, const QString &id)
{
    json entries = list(key);
    const std::string wanted = id.toStdString();
    json kept = json::array();
    // Every entry with the id is dropped, duplicates included.
    for (auto &entry : entries) {
        if (!hasId(entry, wanted))
            kept.push_back(std::move(entry));
    }
    auto writing = m_store.write(key, std::move(kept));
    co_await writing;
}

QCoro::Task<> StorageService::saveServer(ServerModel server)
{
    // The store gets the marked copy first. The mirrored item is built from the in-memory record,
    // which may still hold scrambled secrets straight from the form, and any markers in it are
    // filled below.
    auto storing = replaceOrAppend(serversKey, withMarkers(server.toJson()));
    co_await storing;
    if (!m_backend)
        co_return;
    auto filling = withVaultSecrets(mirroredServerItem(server));
    std::optional<json> item = co_await filling;
    // A missing item means some marker could not be filled from the vault, so the server is not
    // mirrored at all.
    if (item) {
        auto mirroring = mirror(std::move(*item));
        co_await mirroring;
    }
}

QCoro::Task<std::optional<StorageService::json>> StorageService::withVaultSecrets(json item)
{
    // The mirrored item holds the record under "data"; the markers are replaced in place there.
    json &record = item["data"];
    const QString id = QString::fromStdString(stringField(record, "id"));
    for (const SecretField &field : secretFields) {
        // Only the fields the record holds: a missing one must not turn up as null.
        const auto held = record.find(field.name);
        // Only fields holding exactly the marker are filled. A scrambled secret already in the
        // record passes as it is, and a null stays null.
        if (held == record.end() || *held != marker())
            continue;
        json &value = *held;
        // The vault holds the scrambled text the backend's other installations expect.
        try {
            auto reading = m_secureStore->read(vaultKey(field, id));
            const std::optional<QString> stored = co_await reading;
            // An absent vault entry is treated as a failed read, so the item is withheld either
            // way.
            if (!stored)
                throw Failure(QStringLiteral("nothing stored"));
            value = stored->toStdString();
        } catch (const std::exception &error) {
            // A marker sent on would stand for a secret no installation can read.
            qCDebug(lcSync) << "Not mirroring server" << id << "without its secret"
                            << vaultKey(field, id) << ":" << reason(error);
            co_return std::nullopt;
        }
    }
    co_return item;
}

QCoro::Task<> StorageService::moveSecretsToVault(SecureStore &vault)
{
    // What was moved, as (id, field, scrambled value), so that only entries still holding
    // exactly that value take the marker.
    struct Moved
    {
        std::string id;
        const char *field;
        json value;
    };
    std::vector<Moved> moved;
    const json stored = list(serversKey);
    // The try wraps the whole loop, so the first failure ends the move. Records completed before
    // it are still marked below.
    try {
        for (const json &entry : stored) {
            const std::string id = stringField(entry, "id");
            // Entries without an id are skipped, because their vault keys could not be tied to a
            // record.
            if (!entry.is_object() || id.empty())
                continue;
            // A record's secrets move together: one refused write leaves the record as it was.
            std::vector<Moved> ofRecord;
            for (const SecretField &field : secretFields) {
                if (!holdsSecret(entry, field))
                    continue;
                const QString key = vaultKey(field, QString::fromStdString(id));
                auto reading = vault.read(key);
                const std::optional<QString> held = co_await reading;
                // A secret already in the vault is the one connections use; it stays.
                if (!held) {
                    auto writing = vault.write(
                        key, QString::fromStdString(entry.at(field.name).get<std::string>()));
                    co_await writing;
                }
                ofRecord.push_back({id, field.name, entry.at(field.name)});
            }
            // A record's fields join `moved` only after every one of its writes has gone through.
            moved.insert(moved.end(), ofRecord.begin(), ofRecord.end());
        }
    } catch (const std::exception &error) {
        // Never lose a secret: what could not be moved stays in the record until next time.
        qCWarning(lcVault) << "Some server secrets stay in the local store until the secure "
                              "store can be reached:"
                           << reason(error);
    }
    if (moved.empty())
        co_return;
    // The list is read again rather than reusing `stored`, because it may have changed while the
    // vault calls were awaited.
    json servers = list(serversKey);
    for (json &entry : servers) {
        for (const Moved &secret : moved) {
            if (!hasId(entry, secret.id))
                continue;
            const auto field = entry.find(secret.field);
            // A field changed in the meantime no longer equals the moved value and keeps its text.
            // For example, a password moved as "abc" but now "xyz" stays "xyz".
            if (field != entry.end() && *field == secret.value)
                *field = marker();
        }
    }
    try {
        auto writing = m_store.write(serversKey, std::move(servers));
        co_await writing;
        qCInfo(lcVault) << "Moved" << moved.size() << "server secrets to the secure store";
    } catch (const std::exception &error) {
        qCWarning(lcVault) << "The server secrets are in the secure store, but the local store "
                              "could not drop its copies:"
                           << reason(error);
    }
}

QCoro::Task<> StorageService::deleteServer(QString id)
{
    auto removing = removeById(serversKey, id);
    co_await removing;
    // The backend delete runs after the local removal, and its failures are only logged.
    auto mirroringDelete = mirrorDelete(id);
    co_await mirroringDelete;
}

QCoro::Task<> StorageService::replaceServers(json servers)
{
    // The list is written as given; the caller must have marked its secrets already.
    auto writing = m_store.write(serversKey, std::move(servers));
    co_await writing;
}

QCoro::Task<> StorageService::saveShortcut(ShortcutModel shortcut)
{
    json record = shortcut.toJson();
    // The mirrored item is built from the record before the record is moved into the store.
    json item = userdata::shortcutItem(record);
    auto storing = replaceOrAppend(shortcutsKey, std::move(record));
    co_await storing;
    auto mirroring = mirror(std::move(item));
    co_await mirroring;
}

QCoro::Task<> StorageService::deleteShortcut(QString id)
{
    auto removing = removeById(shortcutsKey, id);
    co_await removing;
    auto mirroringDelete = mirrorDelete(id);
    co_await mirroringDelete;
}

QCoro::Task<> StorageService::deleteAllShortcuts()
{
    auto removing = m_store.remove(shortcutsKey);
    co_await removing;
}

QCoro::Task<> StorageService::saveCommand(CommandModel command)
{
    json commands = list(commandsKey);
    // The newest command goes first. When the list passes commandHistoryLimit, only the last,
    // oldest entry is dropped, so a list already above the limit shrinks by at most one per save.
    commands.insert(commands.begin(), command.toJson());
    if (commands.size() > static_cast<size_t>(commandHistoryLimit))
        commands.erase(commands.end() - 1);
    auto writing = m_store.write(commandsKey, std::move(commands));
    co_await writing;
}

QCoro::Task<> StorageService::clearCommandHistory()
{
    auto removing = m_store.remove(commandsKey);
    co_await removing;
}

QCoro::Task<> StorageService::savePreference(QString name, json value)
{
    json values = json::object();
    // A one-key object sent through savePreferences(), so the other preferences survive.
    values[name.toStdString()] = std::move(value);
    auto writing = savePreferences(std::move(values));
    co_await writing;
}

QCoro::Task<> StorageService::savePreferences(json values)
{
    json preferences = getAllPreferences();
    // Given keys replace stored ones and every other key is kept.
    for (auto &[key, value] : values.items())
        preferences[key] = std::move(value);
    auto writing = m_store.write(preferencesKey, std::move(preferences));
    co_await writing;
}

QCoro::Task<> StorageService::clearAllData()
{
    auto erasing = m_store.erase();
    co_await erasing;
}

qsizetype StorageService::serverRecordCount() const
{
    return static_cast<qsizetype>(list(serversKey).size());
}

qsizetype StorageService::shortcutRecordCount() const
{
    return static_cast<qsizetype>(list(shortcutsKey).size());
}

qsizetype StorageService::commandRecordCount() const
{
    return static_cast<qsizetype>(list(commandsKey).size());
}

QStringList StorageService::shortcutIds() const
{
    QStringList ids;
    for (const json &entry : list(shortcutsKey)) {
        const auto id = entry.is_object() ? entry.find("id") : entry.end();
        if (id != entry.end() && id->is_string())
            ids.append(QString::fromStdString(id->get<std::string>()));
    }
    return ids;
}

QCoro::Task<QString> StorageService::writeBackup()
{
    json document = json::object();
    for (const char *key :
         {serversKey, shortcutsKey, commandsKey, preferencesKey, userKey, sessionOwnerKey}) {
        if (m_store.contains(key))
            document[key] = m_store.value(key);
    }
    const QString folder = QFileInfo(m_store.filePath()).absolutePath();
    const QString stamp
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    auto writing = QtConcurrent::run([folder, stamp, text = document.dump(2)]() -> QString {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name
                = attempt == 0
                      ? QStringLiteral("records-backup-%1.json").arg(stamp)
                      : QStringLiteral("records-backup-%1-%2.json").arg(stamp).arg(attempt);
            QFile file(folder + QLatin1Char('/') + name);
            // Created with the owner's permissions only: the records name hosts and users.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                if (file.exists())
                    continue;
                return QString();
            }
            const QByteArray bytes = QByteArray::fromStdString(text);
            // A short write or a failed flush removes the partial file.
            if (file.write(bytes) != bytes.size() || !file.flush()) {
                file.remove();
                return QString();
            }
            return file.fileName();
        }
        return QString();
    });
    const QString path = co_await writing;
    // An empty path means every name was taken or the file could not be written.
    if (path.isEmpty())
        throw Failure(QStringLiteral("cannot write a backup file in %1").arg(folder));
    co_return path;
}

QCoro::Task<> StorageService::saveStoredUser(json user)
{
    auto writing = m_store.write(userKey, std::move(user));
    co_await writing;
}

QCoro::Task<> StorageService::removeStoredUser()
{
    auto removing = m_store.remove(userKey);
    co_await removing;
}

QString StorageService::sessionOwner() const
{
    // A missing or non-string owner reads as an empty string.
    return QString::fromStdString(m_store.value(sessionOwnerKey).is_string()
                                      ? m_store.value(sessionOwnerKey).get<std::string>()
                                      : std::string());
}

QCoro::Task<> StorageService::setSessionOwner(QString identity)
{
    auto writing = m_store.write(sessionOwnerKey, identity.toStdString());
    co_await writing;
}

QCoro::Task<> StorageService::mirror(json item)
{
    if (!m_backend)
        co_return;
    try {
        auto posting = m_backend->post(userdata::itemsPath, std::move(item));
        co_await posting;
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "The backend did not take a saved record:" << reason(error);
    }
}

QCoro::Task<> StorageService::mirrorDelete(QString id)
{
    if (!m_backend)
        co_return;
    // Deletes are addressed by numeric local id, and any other id is not sent.
    if (!userdata::isLocalId(id)) {
        qCWarning(lcSync) << "Not sending the delete of a record whose id is not a number";
        co_return;
    }
    try {
        auto deleting = m_backend->deleteResource(userdata::itemPath(id));
        co_await deleting;
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "The backend did not delete a record:" << reason(error);
    }
}

QCoro::Task<QList<ServerModel>> StorageService::getAllServersSynced()
{
    std::optional<json> fetched;
    // Starts as true, so without a backend the local list is returned.
    bool uploaded = true;
    if (m_backend) {
        auto uploading = uploadPendingRecords();
        uploaded = co_await uploading;
    }
    // A failed upload skips the fetch, so the backend's list cannot overwrite local records that
    // have not been uploaded yet.
    if (m_backend && uploaded) {
        try {
            auto fetching = fetchServers();
            fetched = co_await fetching;
        } catch (const std::exception &error) {
            qCDebug(lcSync) << "Keeping the local server list:" << reason(error);
        }
    }
    // Read outside the fetch: a bad record the backend sent is reported, not hidden behind
    // the local list it has just replaced.
    co_return fetched ? readRecords<ServerModel>(*fetched) : getAllServers();
}

QCoro::Task<StorageService::json> StorageService::fetchServers()
{
    auto fetching = m_backend->get(userdata::listPath(userdata::serverType));
    const BackendClient::Response response = co_await fetching;
    // Any status other than 200, or a body that is not an array, throws, and the caller keeps its
    // local list.
    if (response.status != 200 || !response.body.is_array())
        throw Failure(QStringLiteral("no usable server list, status %1").arg(response.status));
    json servers = json::array();
    for (const json &item : response.body) {
        // Items without an object under "data" are skipped.
        const auto data = item.is_object() ? item.find("data") : item.end();
        if (data != item.end() && data->is_object())
            servers.push_back(*data);
    }
    // The secrets are collected from the fetched entries here, before withMarkers() replaces them
    // with markers.
    restoreSecrets(servers);
    json local = json::array();
    for (const json &entry : servers)
        local.push_back(withMarkers(entry));
    // The key paths come from the stored list, which replaceServers() has not overwritten yet.
    keepLocalKeyFiles(local, list(serversKey));
    auto replacing = replaceServers(local);
    co_await replacing;
    co_return local;
}

void StorageService::restoreSecrets(const json &servers)
{
    Secrets secrets;
    for (const json &entry : servers) {
        try {
            (void)ServerModel::fromJson(entry);
            secrets.append(secretsOf(entry));
        } catch (const std::exception &error) {
            // Kept in the list all the same; reading the list into records will report it.
            qCDebug(lcSync) << "A synced server is not a valid record:" << reason(error);
        }
    }
    // Not awaited: the list is usable before the keyring has taken every secret.
    writeSecrets(*m_secureStore,
                 QPointer<BackendClient>(m_backend),
                 m_backend->sessionGeneration(),
                 std::move(secrets));
}

QCoro::Task<QList<ShortcutModel>> StorageService::getShortcutsListSynced()
{
    bool uploaded = true;
    if (m_backend) {
        auto uploading = uploadPendingRecords();
        uploaded = co_await uploading;
    }
    if (m_backend && uploaded) {
        try {
            auto fetching = fetchShortcuts();
            // fetchShortcuts() writes the list to the store; the list returned below is then read
            // from there.
            co_await fetching;
        } catch (const std::exception &error) {
            qCDebug(lcSync) << "Keeping the local shortcuts:" << reason(error);
        }
    }
    co_return getAllShortcuts();
}

QCoro::Task<> StorageService::fetchShortcuts()
{
    auto fetching = m_backend->get(userdata::listPath(userdata::scriptType));
    const BackendClient::Response response = co_await fetching;
    if (response.status != 200)
        throw Failure(
            QStringLiteral("the shortcuts came back with status %1").arg(response.status));
    // Script templates share the type; only the items named for shortcuts are shortcuts.
    const std::string wanted = userdata::shortcutsName.toStdString();
    json shortcuts = json::array();
    // A body that is not an array yields an empty list, which is written over the local shortcuts.
    for (const json &item : response.body.is_array() ? response.body : json::array()) {
        if (!item.is_object() || stringField(item, "name") != wanted)
            continue;
        const auto data = item.find("data");
        if (data != item.end() && data->is_object())
            shortcuts.push_back(*data);
    }
    auto writing = m_store.write(shortcutsKey, std::move(shortcuts));
    co_await writing;
}

QCoro::Task<> StorageService::deleteAllDataFromServer()
{
    if (!m_backend)
        co_return;
    try {
        auto deleting = m_backend->deleteResource(userdata::deleteAllPath);
        co_await deleting;
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "The backend did not delete the user's data:" << reason(error);
    }
}

QCoro::Task<> StorageService::markLocalRecordsForUpload()
{
    auto writing = m_store.write(uploadPendingKey, true);
    co_await writing;
}

bool StorageService::isUploadPending() const
{
    // Only a stored true counts as pending.
    return m_store.value(uploadPendingKey) == json(true);
}

QCoro::Task<bool> StorageService::uploadPendingRecords()
{
    // With nothing pending there is nothing to upload, and the fetch may go ahead.
    if (!isUploadPending())
        co_return true;
    try {
        auto uploading = uploadLocalOnly();
        co_await uploading;
        // The flag is cleared only after every upload has gone through.
        auto clearing = m_store.remove(uploadPendingKey);
        co_await clearing;
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSync) << "Keeping the local lists until they are uploaded:" << reason(error);
        co_return false;
    }
}

QCoro::Task<> StorageService::uploadLocalOnly()
{
    // Unlike a mirrored save, every step must go through: what fails stays pending.
    const auto localIdsOf = [](const json &items, const std::string &name) {
        std::set<std::string> ids;
        for (const json &item : items.is_array() ? items : json::array()) {
            if (item.is_object() && (name.empty() || stringField(item, "name") == name))
                ids.insert(stringField(item, "localId"));
        }
        return ids;
    };
    auto listingServers = m_backend->get(userdata::listPath(userdata::serverType));
    const BackendClient::Response servers = co_await listingServers;
    // The listing's status is not checked. A body that is not an array gives no ids, so every
    // local server is posted.
    const std::set<std::string> serverIds = localIdsOf(servers.body, {});
    for (const json &record : list(serversKey)) {
        // A server the backend already holds under that localId is skipped.
        if (!record.is_object() || serverIds.contains(stringField(record, "id")))
            continue;
        const ServerModel server = ServerModel::fromJson(record);
        auto filling = withVaultSecrets(mirroredServerItem(server));
        std::optional<json> item = co_await filling;
        // One server with unreadable secrets fails the whole upload, so the pending flag stays
        // set.
        if (!item)
            throw Failure(
                QStringLiteral("the secrets of server %1 are not readable").arg(server.id));
        auto posting = m_backend->post(userdata::itemsPath, std::move(*item));
        co_await posting;
    }
    auto listingScripts = m_backend->get(userdata::listPath(userdata::scriptType));
    const BackendClient::Response scripts = co_await listingScripts;
    const std::set<std::string> shortcutIds
        = localIdsOf(scripts.body, userdata::shortcutsName.toStdString());
    for (const json &shortcut : list(shortcutsKey)) {
        // Shortcuts are compared only with the script items named for shortcuts; other items of
        // that type are ignored.
        if (!shortcut.is_object() || shortcutIds.contains(stringField(shortcut, "id")))
            continue;
        auto posting = m_backend->post(userdata::itemsPath, userdata::shortcutItem(shortcut));
        co_await posting;
    }
}

} // namespace corvane::core
