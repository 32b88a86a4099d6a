#pragma once

#include "core/app/lifecycle.h"
#include "core/records/command_model.h"
#include "core/records/server_model.h"
#include "core/records/shortcut_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace corvane::core {

class BackendClient;
class PreferenceStore;
class SecureStore;

// The one way records are kept on this machine: servers, shortcuts, the command history,
// preferences and the signed-in user, each under its key of the preference store. It keeps no
// copies: every operation reads the current value, changes it and writes it back. Servers,
// shortcuts and commands go in and come out as typed records, stored as their toJson() text.
//
// A server's secrets live in the vault only: the local store keeps ServerModel::secretMarker in
// each secret field that is set, so whoever saves a server puts its secrets in the vault first.
//
// With a backend client, servers and shortcuts are mirrored to the user's account: every local
// save is posted, a server or shortcut delete is sent on, and a synced read takes the backend's
// list as the truth. Backend failures never reach the caller; they are logged and the local data
// stands. Mirrored servers carry their scrambled secrets, taken from the vault where the record
// holds markers; a server whose secret the vault cannot give is not posted.
class StorageService final : public Lifecycle
{
public:
    using json = nlohmann::ordered_json;

    static constexpr int commandHistoryLimit = 1000;

    // Local mode: nothing is ever sent anywhere.
    StorageService(PreferenceStore &store, QString documentsPath);
    // A null backend is local mode too. The secure store receives the scrambled secrets of
    // servers restored by a synced read.
    StorageService(PreferenceStore &store,
                   QString documentsPath,
                   BackendClient *backend,
                   SecureStore &secureStore);

    // Makes sure "exports" and "backups" exist under the documents folder.
    void onInit() override;

    // Every stored server, read whole before it is returned: fails on the first entry that is
    // not a valid record.
    QList<ServerModel> getAllServers() const;
    // Fails when no stored server has the identifier.
    ServerModel getServer(const QString &id) const;
    // Every stored shortcut, read whole as getAllServers() reads the servers.
    QList<ShortcutModel> getAllShortcuts() const;
    // The command history, newest first, read whole as getAllServers() reads the servers.
    QList<CommandModel> getAllCommands() const;
    json getAllPreferences() const;
    json getStoredUser() const;

    // Stores the record with markers for its secrets, which must already be in the vault.
    QCoro::Task<> saveServer(ServerModel server);
    QCoro::Task<> deleteServer(QString id);
    QCoro::Task<> replaceServers(json servers);
    QCoro::Task<> saveShortcut(ShortcutModel shortcut);
    QCoro::Task<> deleteShortcut(QString id);
    QCoro::Task<> deleteAllShortcuts();
    // Puts the record first in the history, which keeps the newest commandHistoryLimit.
    QCoro::Task<> saveCommand(CommandModel command);
    QCoro::Task<> clearCommandHistory();
    QCoro::Task<> savePreference(QString name, json value);
    // Sets each key of the object in the preferences map, in the object's order, in one write;
    // other keys keep their values.
    QCoro::Task<> savePreferences(json values);
    QCoro::Task<> clearAllData();
    // How many records of each kind the local store holds, readable or not.
    qsizetype serverRecordCount() const;
    qsizetype shortcutRecordCount() const;
    qsizetype commandRecordCount() const;
    // The identifiers of the stored shortcuts, readable or not, in their stored order: a record
    // that cannot be read can still be deleted by its identifier.
    QStringList shortcutIds() const;
    // Writes every local record (servers with their secrets only as markers, shortcuts,
    // history, preferences, the signed-in user) to a new file next to the store, readable by
    // its owner only; resolves to the file's path. Throws Failure when it cannot be written.
    QCoro::Task<QString> writeBackup();

    // The signed-in user's record ("user_data"), without the token.
    QCoro::Task<> saveStoredUser(json user);
    QCoro::Task<> removeStoredUser();
    // Whose records the local store holds: the identity of the user last signed in, kept when
    // a session ends so that only a different user's sign-in clears them. Empty when unknown.
    QString sessionOwner() const;
    QCoro::Task<> setSessionOwner(QString identity);

    // Moves the scrambled secrets that stores written by earlier versions keep in server
    // records into the secure store (where it lacks them) and leaves markers in their place.
    // A record whose secrets cannot all be moved keeps them until the next call. Never fails.
    QCoro::Task<> moveSecretsToVault(SecureStore &vault);

    // The backend's server list, which then replaces the local one (its secrets go to the
    // secure store, markers to the local list); the local list when the backend cannot be
    // read. A backend that cannot be reached never fails it; a list holding an entry that is
    // not a valid record does, after the local list has taken it.
    QCoro::Task<QList<ServerModel>> getAllServersSynced();
    // Replaces the local shortcuts with the backend's when it can be read, then returns the
    // local list, read as getAllShortcuts() reads it. A backend that cannot be reached never
    // fails it.
    QCoro::Task<QList<ShortcutModel>> getShortcutsListSynced();
    // Asks the backend to forget everything of the user; the local store is left alone.
    QCoro::Task<> deleteAllDataFromServer();

    // Called when a session starts: the servers and shortcuts kept here that the backend does
    // not have yet are uploaded before the next synced read may replace the local lists, so
    // what was added without an account survives the first sign-in. Kept in the store until
    // done, so a failed upload (or a restart) is retried by the next synced read, which until
    // then leaves the local lists alone.
    QCoro::Task<> markLocalRecordsForUpload();
    bool isUploadPending() const;

    bool isSynced() const { return m_backend != nullptr; }
    const QString &documentsPath() const { return m_documentsPath; }

private:
    json list(const char *key) const;
    QCoro::Task<> replaceOrAppend(const char *key, json entry);
    QCoro::Task<> removeById(const char *key, const QString &id);

    QCoro::Task<std::optional<json>> withVaultSecrets(json item);
    QCoro::Task<> mirror(json item);
    QCoro::Task<> mirrorDelete(QString id);
    QCoro::Task<json> fetchServers();
    // True when nothing is left to upload; false (with the reason logged) when the backend
    // could not take it all.
    QCoro::Task<bool> uploadPendingRecords();
    QCoro::Task<> uploadLocalOnly();
    QCoro::Task<> fetchShortcuts();
    void restoreSecrets(const json &servers);

    PreferenceStore &m_store;
    QString m_documentsPath;
    BackendClient *m_backend = nullptr;
    SecureStore *m_secureStore = nullptr;
};

} // namespace corvane::core
