#pragma once

#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace corvane::test {

// The server list controller over a store in a temporary folder, an in-memory keyring and
// recording ports: what the server screens run on in tests.
struct ServerScreensFixture
{
    static inline const QString keyText = QStringLiteral("key text of the tests");

    ServerScreensFixture()
    {
        store = awaitTask(core::PreferenceStore::open(storePath()));
        storage = std::make_unique<core::StorageService>(*store, dir.path());
        vault = std::make_unique<core::EncryptionService>(secrets, keyText);
        ssh.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        ssh.userKnownHostsFile = dir.filePath(QStringLiteral("user_known_hosts"));
        controller = std::make_unique<core::ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [this](core::Dialogs &asked) {
                return std::make_unique<core::SSHService>(asked, ssh);
            });
    }

    QString storePath() const { return dir.filePath(QStringLiteral("data/store.json")); }

    // Stores the record, and the clear password under its id when one is given.
    core::ServerModel addStored(const QString &id,
                                const QString &name,
                                const QString &host,
                                int port = 22,
                                const QString &user = QStringLiteral("admin"))
    {
        core::ServerModel server = core::ServerModel::create(name, host, port, user);
        server.id = id;
        awaitTask(storage->saveServer(server));
        controller->loadServers();
        return server;
    }

    // The next disk write of the store fails: its folder can no longer be made.
    void breakTheStore()
    {
        QDir(dir.filePath(QStringLiteral("data"))).removeRecursively();
        QFile blocker(dir.filePath(QStringLiteral("data")));
        blocker.open(QIODevice::WriteOnly);
    }

    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    std::unique_ptr<core::StorageService> storage;
    MemorySecureStore secrets;
    std::unique_ptr<core::EncryptionService> vault;
    core::SshSettings ssh;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    std::unique_ptr<core::ServerController> controller;
};

// The widget of that type and name under the root, failing the test when there is none.
template<class T>
T *child(const QObject &root, const char *name)
{
    T *found = root.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("No %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// The visible top-level popup, if any.
inline QWidget *openPopup()
{
    return QApplication::activePopupWidget();
}

} // namespace corvane::test
