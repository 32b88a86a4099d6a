/*
 * Keeps the list of saved servers that the UI shows, and runs the add, update, delete, import and
 * connection-test actions over the storage service and the vault. Each action holds a BusyScope
 * that drives isLoading or isTesting. After its awaits, each action checks ownerAlive before
 * touching the controller, because the controller may be destroyed while the action runs. Results
 * reach the user as toasts. After a change, loadServers rereads the list from the store, while
 * onInit starts a synced load that runs unawaited. Import drops logins already saved or picked
 * twice, puts missing jump hosts ahead of the entries that use them, and saves each entry through
 * a ServerDraft.
 */
#include "core/servers/server_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/records/storage_service.h"
#include "core/servers/server_draft.h"
#include "core/servers/servers_log.h"
#include "core/ssh/ssh_service.h"
#include "core/sshconfig/ssh_certificate_file.h"
#include "core/sshconfig/ssh_key_file.h"
#include "core/storage/encryption_service.h"
#include "core/storage/secret_keys.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace corvane::core {

namespace {

// The test's service may still be unwinding the signal that finished the test.
struct DeleteLater
{
    // Deleter for the test's service: destruction goes through deleteLater instead of happening
    // inside the frame that finished the probe.
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Several records made within one millisecond would share the id the clock gives them, and
// with it their vault entries.
QString unusedServerId(const QString &proposed, const QSet<QString> &taken)
{
    // Example: proposed "1700" with taken {"1700", "1701"} returns "1702". A proposed id that is
    // not a number parses as 0, so if it is taken the next try is "1".
    qint64 number = proposed.toLongLong();
    QString id = proposed;
    while (taken.contains(id))
        id = QString::number(++number);
    return id;
}

QString loginKey(const QString &host, int port, const QString &user)
{
    // Only the host is lowercased, matching hasServer and sameSshLogin, where only the host is
    // compared without case. Example: user "root", host "Box", port 22 gives "root@box:22".
    return QStringLiteral("%1@%2:%3").arg(user, host.toLower()).arg(port);
}

bool sameSshLogin(const SshConfigEntry &a, const SshConfigEntry &b)
{
    // The alias is not compared, so two aliases for one login count as the same entry.
    return a.port == b.port && a.user == b.user
           && a.hostName.compare(b.hostName, Qt::CaseInsensitive) == 0;
}

QString importedMessage(int added, int withoutKey)
{
    // Example: added 3, withoutKey 1 gives "3 servers imported, 1 without a key".
    QString message = added == 1 ? QStringLiteral("1 server imported")
                                 : QStringLiteral("%1 servers imported").arg(added);
    if (withoutKey > 0)
        message += QStringLiteral(", %1 without a key").arg(withoutKey);
    return message;
}

} // namespace

ServerController::ServerController(StorageService &storage,
                                   EncryptionService &vault,
                                   Navigator &navigator,
                                   Toaster &toaster,
                                   Dialogs &dialogs,
                                   SshServiceFactory sshFactory,
                                   QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_vault(vault)
    , m_navigator(navigator)
    , m_toaster(toaster)
    , m_dialogs(dialogs)
    , m_sshFactory(std::move(sshFactory))
{}

ServerController::~ServerController() = default;

void ServerController::onInit()
{
    // The task is not awaited. loadSyncedInBackground catches its own failures, so none escape
    // here.
    loadSyncedInBackground();
}

QCoro::Task<> ServerController::loadSyncedInBackground()
{
    // Nobody awaits this load, so its failure can only be logged; the list stays as it was.
    try {
        auto loading = loadServersSynced();
        co_await loading;
    } catch (const std::exception &failure) {
        qCWarning(lcServers) << "The synced server list could not be shown:"
                             << QString::fromUtf8(failure.what());
    }
}

QCoro::Task<> ServerController::loadServersSynced()
{
    // If the controller is destroyed during the await, the loaded list is dropped instead of being
    // set on a dead object.
    QPointer<ServerController> self(this);
    auto loading = m_storage.getAllServersSynced();
    QList<ServerModel> servers = co_await loading;
    if (self)
        setServers(std::move(servers));
}

void ServerController::loadServers()
{
    // A synchronous read of the local store. Anything it throws reaches the caller, which is why
    // importServers guards its call in the failure path.
    setServers(m_storage.getAllServers());
}

QCoro::Task<bool> ServerController::addServer(ServerModel server)
{
    auto saving = saveServer(std::move(server),
                             QStringLiteral("Server added successfully"),
                             QStringLiteral("add server"));
    co_return co_await saving;
}

QCoro::Task<bool> ServerController::updateServer(ServerModel server)
{
    auto saving = saveServer(std::move(server),
                             QStringLiteral("Server updated successfully"),
                             QStringLiteral("update server"));
    co_return co_await saving;
}

QCoro::Task<bool>
ServerController::saveServer(ServerModel server, QString doneMessage, QString action)
{
    BusyScope busy(this, &ServerController::setLoading);
    try {
        auto storing = m_storage.saveServer(std::move(server));
        co_await storing;
        // The server is stored but the controller is gone: the call still reports success, just
        // with no UI update.
        if (!busy.ownerAlive())
            co_return true;
        loadServers();
        m_navigator.back(); // closes the add/edit page
        m_toaster.showSuccess(doneMessage);
        co_return true;
    } catch (const std::exception &failure) {
        if (!busy.ownerAlive())
            co_return false;
        m_toaster.showFailure(action, failure);
    }
    co_return false;
}

QCoro::Task<> ServerController::deleteServer(QString id)
{
    // The services outlive this controller; its members may not outlive the awaits below.
    EncryptionService &vault = m_vault;
    BusyScope busy(this, &ServerController::setLoading);
    try {
        auto deleting = m_storage.deleteServer(id);
        co_await deleting;
        // One at a time and in this order: a keyring failure stops at the first secret it
        // could not remove.
        for (const QString &secret : {secretkeys::password(id),
                                      secretkeys::privateKey(id),
                                      secretkeys::passphrase(id),
                                      secretkeys::certificate(id)}) {
            auto removing = vault.deleteCredentials(secret);
            co_await removing;
        }
        if (!busy.ownerAlive())
            co_return;
        loadServers();
        m_toaster.showSuccess(QStringLiteral("Server deleted successfully"));
    } catch (const std::exception &failure) {
        if (!busy.ownerAlive())
            co_return;
        m_toaster.showFailure(QStringLiteral("delete server"), failure);
    }
}

QCoro::Task<int> ServerController::importServers(QList<SshConfigEntry> entries,
                                                 QHash<QString, QString> passphrases,
                                                 QSet<QString> copyKeys)
{
    // The services outlive this controller; its members may not outlive the awaits below.
    StorageService &storage = m_storage;
    EncryptionService &vault = m_vault;
    BusyScope busy(this, &ServerController::setLoading);
    QList<SshConfigEntry> fresh;
    for (const SshConfigEntry &entry : entries) {
        // Example: two entries for "root@Box:22" and "root@box:22" keep only the first, and an
        // entry whose login is already saved is dropped.
        const bool pickedTwice = std::any_of(fresh.cbegin(), fresh.cend(), [&](const auto &other) {
            return sameSshLogin(entry, other);
        });
        if (!pickedTwice && !hasServer(entry.hostName, entry.port, entry.user))
            fresh << entry;
    }
    // May add jump hosts the caller did not pick; they are then imported like any other entry.
    fresh = withJumpHosts(fresh);
    // The saved server of each login, for the chains of the servers added below.
    QHash<QString, QString> idOfLogin;
    // Starts with the saved logins. Each entry added below is inserted too, so later entries that
    // hop through it find its id.
    for (const ServerModel &server : std::as_const(m_servers))
        idOfLogin.insert(loginKey(server.host, server.port, server.username), server.id);
    QSet<QString> takenIds;
    for (const ServerModel &server : std::as_const(m_servers))
        takenIds << server.id;

    int added = 0;
    int withoutKey = 0;
    try {
        QStringList keyPaths;
        QStringList certificatePaths;
        for (const SshConfigEntry &entry : std::as_const(fresh)) {
            // Parallel lists indexed like fresh. An unreadable or absent file gets an empty path,
            // which yields a default-constructed result and keeps the indices aligned.
            keyPaths << (entry.keyProblem ? QString() : entry.identityFile);
            certificatePaths << (entry.keyProblem || entry.certificateProblem
                                     ? QString()
                                     : entry.certificateFile);
        }
        // The files are read on the thread pool, all keys in one batch and then all certificates
        // in another.
        auto reading = QtConcurrent::run([keyPaths] {
            QList<SshKeyFile> keys;
            for (const QString &path : keyPaths)
                keys << (path.isEmpty() ? SshKeyFile{} : SshKeyFile::load(path));
            return keys;
        });
        const QList<SshKeyFile> keys = co_await reading;
        auto readingCertificates = QtConcurrent::run([certificatePaths] {
            QList<SshCertificateFile> certificates;
            for (const QString &path : certificatePaths)
                certificates << (path.isEmpty() ? SshCertificateFile{}
                                                : SshCertificateFile::load(path));
            return certificates;
        });
        const QList<SshCertificateFile> certificates = co_await readingCertificates;
        for (qsizetype index = 0; index < fresh.size(); ++index) {
            const SshConfigEntry &entry = fresh[index];
            const SshKeyFile &key = keys[index];
            const SshCertificateFile &certificate = certificates[index];
            // Counts only entries that name an identity file whose key cannot be used; entries
            // without a key file are not counted.
            if (!entry.identityFile.isEmpty() && !key.isUsable())
                ++withoutKey;
            // The same draft the form saves, so the key reaches the vault the same way.
            ServerDraft draft;
            draft.name = entry.alias;
            draft.host = entry.hostName;
            draft.port = QString::number(entry.port);
            draft.username = entry.user;
            draft.useKey = key.isUsable();
            // The key text is read all the same: it tells a usable key from a broken one.
            if (key.isUsable() && copyKeys.contains(entry.alias)) {
                draft.privateKey = key.text;
                draft.certificate = certificate.text;
            } else if (key.isUsable()) {
                draft.privateKeyPath = entry.identityFile;
                if (certificate.isUsable())
                    draft.certificatePath = entry.certificateFile;
            }
            if (key.needsPassphrase)
                draft.passphrase = passphrases.value(entry.alias);
            ServerModel record
                = ServerModel::create(entry.alias, entry.hostName, entry.port, entry.user);
            // ids come from the clock, so they are checked against the saved ids and those given
            // earlier in this loop.
            record.id = unusedServerId(record.id, takenIds);
            takenIds << record.id;
            record.serverAliveInterval = entry.serverAliveInterval;
            record.serverAliveCountMax = entry.serverAliveCountMax;
            for (const SshConfigEntry &hop : entry.jumpHosts)
                record.jumpChain << idOfLogin.value(loginKey(hop.hostName, hop.port, hop.user));
            // Registered before the save, so any later entry in fresh that goes through this login
            // gets its id.
            idOfLogin.insert(loginKey(entry.hostName, entry.port, entry.user), record.id);
            auto building = draft.build(record, vault);
            const ServerDraft::Built built = co_await building;
            auto storing = storage.saveServer(built.server);
            co_await storing;
            // Entries are saved one by one. On a failure, the ones before it stay saved, and the
            // count returned is how many were.
            ++added;
        }
        if (!busy.ownerAlive())
            co_return added;
        loadServers();
        if (added == 0) {
            m_toaster.show(Toast{QStringLiteral("Info"),
                                 QStringLiteral("No new servers to import"),
                                 Toast::Position::Top,
                                 Toast::Role::Info});
        } else {
            m_toaster.showSuccess(importedMessage(added, withoutKey), Toast::Role::Success);
        }
    } catch (const std::exception &failure) {
        if (!busy.ownerAlive())
            co_return added;
        // What was stored before the failure shows; the list itself may be what failed.
        try {
            loadServers();
        } catch (const std::exception &) {
        }
        m_toaster.showFailure(QStringLiteral("import servers"), failure, Toast::Role::Error);
    }
    co_return added;
}

// The entries with the jump hosts they need that are not saved yet, each hop before the
// first entry that goes through it, so that its id is known when that entry is added.
QList<SshConfigEntry> ServerController::withJumpHosts(const QList<SshConfigEntry> &entries) const
{
    QList<SshConfigEntry> ordered;
    const auto add = [&](const SshConfigEntry &entry) {
        // The same duplicate rule as in importServers, applied to hops as well. Example: A and B
        // both through an unsaved J give [J, A, B], with J listed once.
        const bool listed = std::any_of(ordered.cbegin(), ordered.cend(), [&](const auto &other) {
            return sameSshLogin(entry, other);
        });
        if (!listed && !hasServer(entry.hostName, entry.port, entry.user))
            ordered << entry;
    };
    for (const SshConfigEntry &entry : entries) {
        for (const SshConfigEntry &hop : entry.jumpHosts)
            add(hop);
        add(entry);
    }
    return ordered;
}

bool ServerController::hasServer(const QString &host, int port, const QString &username) const
{
    return std::any_of(m_servers.cbegin(), m_servers.cend(), [&](const ServerModel &server) {
        return server.port == port && server.username == username
               && server.host.compare(host, Qt::CaseInsensitive) == 0;
    });
}

void ServerController::selectServer(const QString &id)
{
    publish(this,
            m_selectedServerId,
            std::optional<QString>(id),
            &ServerController::selectedServerIdChanged);
}

std::optional<ServerModel> ServerController::selectedServer() const
{
    if (!m_selectedServerId)
        return std::nullopt;
    // The selection is resolved against the current list, so a selected id that has since been
    // deleted gives nullopt.
    return getServerById(*m_selectedServerId);
}

std::optional<ServerModel> ServerController::getServerById(const QString &id) const
{
    for (const ServerModel &server : m_servers) {
        if (server.id == id)
            return server;
    }
    return std::nullopt;
}

QCoro::Task<bool> ServerController::testConnection(ConnectionParams params)
{
    BusyScope busy(this, &ServerController::setTesting);
    bool connected = false;
    std::optional<QString> failure;
    try {
        // The factory's result is released into a unique_ptr with DeleteLater, so the service is
        // handed to deleteLater when this block ends, also when the probe throws.
        std::unique_ptr<SSHService, DeleteLater> ssh(m_sshFactory(m_dialogs).release());
        if (!ssh)
            throw Failure(QStringLiteral("No SSH service is available"));
        // The reason a connection could not be made is shown: a changed host key may be an
        // attack and must not look like a typing mistake.
        auto probing = ssh->probeConnection(std::move(params));
        connected = co_await probing;
    } catch (const std::exception &caught) {
        connected = false;
        // A thrown reason is kept and shown. A probe that returns false without throwing gets the
        // generic message below.
        failure = failureText(caught);
    }
    if (!busy.ownerAlive())
        co_return connected;
    if (failure)
        m_toaster.showError(QStringLiteral("Connection failed: ") + *failure);
    else if (connected)
        m_toaster.showSuccess(QStringLiteral("Connection successful!"));
    else
        m_toaster.showError(QStringLiteral("Connection failed!"));
    co_return connected;
}

void ServerController::deleteAllDataFromServer()
{
    // Never fails, so nothing is lost by not awaiting it.
    m_storage.deleteAllDataFromServer();
}

void ServerController::setServers(QList<ServerModel> servers)
{
    m_servers = std::move(servers);
    // Emitted on every call, even when the new list equals the old one.
    Q_EMIT serversChanged();
}

void ServerController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &ServerController::isLoadingChanged);
}

void ServerController::setTesting(bool testing)
{
    publish(this, m_isTesting, testing, &ServerController::isTestingChanged);
}

} // namespace corvane::core
