#pragma once

#include "core/app/lifecycle.h"
#include "core/records/server_model.h"
#include "core/ssh/connection_params.h"
#include "core/sshconfig/ssh_config_entry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {

class Dialogs;
class EncryptionService;
class Navigator;
class SSHService;
class StorageService;
class Toaster;

// The server records the screens show, the one selected in the wide layout, and the add,
// update, delete and connection-test operations with their status toasts. Operations never
// fail to their callers: a failure becomes an "Error" toast and the list keeps its content.
class ServerController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerController)
    Q_PROPERTY(QList<corvane::core::ServerModel> servers READ servers NOTIFY serversChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isTesting READ isTesting NOTIFY isTestingChanged)

public:
    // Builds the throw-away SSH service a connection test runs on; its host-key questions go
    // to the dialogs given.
    using SshServiceFactory = std::function<std::unique_ptr<SSHService>(Dialogs &)>;

    ServerController(StorageService &storage,
                     EncryptionService &vault,
                     Navigator &navigator,
                     Toaster &toaster,
                     Dialogs &dialogs,
                     SshServiceFactory sshFactory,
                     QObject *parent = nullptr);
    ~ServerController() override;

    // Starts the synced load without waiting for it.
    void onInit() override;

    const QList<ServerModel> &servers() const { return m_servers; }
    bool isLoading() const { return m_isLoading; }
    bool isTesting() const { return m_isTesting; }
    const std::optional<QString> &selectedServerId() const { return m_selectedServerId; }

    // Shows the backend's list (the local one when the backend cannot be read). Fails, keeping
    // the list shown, when an entry is not a valid record.
    QCoro::Task<> loadServersSynced();
    // Shows the local list. Throws Failure, keeping the list shown, on an invalid record.
    void loadServers();

    // True when every step went through; when false, an "Error" toast has said why (the record
    // may still have been stored, e.g. when the list could not be read back).
    QCoro::Task<bool> addServer(ServerModel server);
    QCoro::Task<bool> updateServer(ServerModel server);
    QCoro::Task<> deleteServer(QString id);

    // Adds the hosts picked from the OpenSSH configuration as new servers named after their
    // aliases. A usable IdentityFile stays where it is: the record keeps its path, read on each
    // connect, and never leaves this computer. Only for the aliases in `copyKeys` is the key
    // itself stored in the vault the way the form stores one (and so synced when signed in).
    // The passphrase given for an alias, if any, goes to the vault either way. A host whose key
    // cannot be read is added without one. A host already listed with the same host, port and user
    // name is left out, as is a second pick of the same. One toast reports how many were added, or
    // the failure that stopped the import (those added before it stay). Resolves to that
    // number.
    QCoro::Task<int> importServers(QList<SshConfigEntry> entries,
                                   QHash<QString, QString> passphrases = {},
                                   QSet<QString> copyKeys = {});
    // Whether a listed server logs in at this host (whatever its case), port and user name.
    bool hasServer(const QString &host, int port, const QString &username) const;
    QList<SshConfigEntry> withJumpHosts(const QList<SshConfigEntry> &entries) const;

    void selectServer(const QString &id);
    // The selected record while it is in the list.
    std::optional<ServerModel> selectedServer() const;
    std::optional<ServerModel> getServerById(const QString &id) const;

    // Connects with exactly these values on a fresh SSH service, runs a probe and disconnects;
    // nothing is stored. Never fails: when the connection cannot be made the toast says why
    // ("Connection failed: " and the reason), a probe that answers wrong gives
    // "Connection failed!".
    QCoro::Task<bool> testConnection(ConnectionParams params);

    // Asks the backend to forget the user's data, without waiting for it.
    void deleteAllDataFromServer();

Q_SIGNALS:
    void serversChanged();
    void isLoadingChanged(bool isLoading);
    void isTestingChanged(bool isTesting);
    void selectedServerIdChanged();

private:
    // `action` completes "Failed to ..." in the toast of a failure.
    QCoro::Task<bool> saveServer(ServerModel server, QString doneMessage, QString action);
    QCoro::Task<> loadSyncedInBackground();
    void setServers(QList<ServerModel> servers);
    void setLoading(bool loading);
    void setTesting(bool testing);

    StorageService &m_storage;
    EncryptionService &m_vault;
    Navigator &m_navigator;
    Toaster &m_toaster;
    Dialogs &m_dialogs;
    SshServiceFactory m_sshFactory;

    QList<ServerModel> m_servers;
    bool m_isLoading = false;
    bool m_isTesting = false;
    std::optional<QString> m_selectedServerId;
};

} // namespace corvane::core
