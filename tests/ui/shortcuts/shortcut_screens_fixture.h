/*
 * Builds the shortcuts screen for tests over a preference store in a temporary folder, an
 * in-memory secure store, an encryption service with a fixed key text and a manual clock. The
 * constructor opens the store and, only when a backend is given, creates a client. It then builds
 * storage, vault, SSH settings, the server controller and the shortcut controller in that order,
 * each taking the ones before. open() places a new ShortcutsScreen in a fresh window; addStored
 * and addServer save records and reload the controllers, and shown() finds visible dialogs.
 */
#pragma once

#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/shortcuts/shortcut_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/manual_clock.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "ui/shortcuts/shortcuts_screen.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace corvane::test {

// The shortcuts screen in a window of its own, over real controllers on a store in a temporary
// folder, recording ports and a clock that moves only when told. With a backend, saves mirror
// to it, and the backend can be made to hang.
struct ShortcutScreens
{
    // This fixed text goes to the encryption service, so every fixture encrypts with the same key
    // text.
    static inline const QString keyText = QStringLiteral("key text of the tests");

    explicit ShortcutScreens(FakeBackend *backend = nullptr)
    {
        // awaitTask blocks until the store is open, and the file lives in dir, which is removed
        // along with the fixture.
        store = awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        if (backend) {
            // The backend grants its session into the same secrets store the client then reads.
            // Without a backend, client stays null and storage receives that null. The 1500 ms
            // timeout bounds how long a hanging backend can stall a call.
            backend->grantSession(secrets);
            client = std::make_unique<core::BackendClient>(
                secrets, backend->baseUrl(), std::chrono::milliseconds(1500));
        }
        storage = std::make_unique<core::StorageService>(*store, dir.path(), client.get(), secrets);
        vault = std::make_unique<core::EncryptionService>(secrets, keyText);
        // Both known-hosts files live in the temporary folder, so tests never touch the user's
        // own.
        ssh.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        ssh.userKnownHostsFile = dir.filePath(QStringLiteral("user_known_hosts"));
        // The server controller builds an SSH service from whatever dialogs it is handed, while
        // the shortcut controller gets one service made with the fixture's scripted dialogs.
        servers = std::make_unique<core::ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [this](core::Dialogs &asked) {
                return std::make_unique<core::SSHService>(asked, ssh);
            });
        controller = std::make_unique<core::ShortcutController>(
            toaster, *storage, *vault, std::make_unique<core::SSHService>(dialogs, ssh), clock);
    }

    ~ShortcutScreens()
    {
        // The window, which owns the screen, goes before the controller the screen was built over;
        // the remaining members go in reverse order of declaration.
        window.reset();
        controller.reset();
    }

    ui::ShortcutsScreen &open(int width, int height = 800)
    {
        // Each call replaces the window and deletes the old one along with its screen, so a
        // reference returned by an earlier open() must not be used afterwards.
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        screen = new ui::ShortcutsScreen(
            *controller, *servers, navigator, toaster, clipboard, clock, window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("The window was not shown");
        return *screen;
    }

    // Saves the record as the store would hold it and reloads the list.
    core::ShortcutModel addStored(const QString &name,
                                  const QString &category,
                                  const QString &command = {},
                                  const std::optional<QString> &description = std::nullopt)
    {
        // The clock advances by one before create, so two records made in a row do not share a
        // clock reading; an empty command becomes "echo " followed by the name.
        clock->advance(1);
        const core::ShortcutModel shortcut = core::ShortcutModel::create(
            name,
            command.isEmpty() ? QStringLiteral("echo ") + name : command,
            category,
            description,
            *clock);
        awaitTask(storage->saveShortcut(shortcut));
        controller->loadShortcuts();
        return shortcut;
    }

    core::ServerModel addServer(const QString &id, const QString &name, const QString &host)
    {
        core::ServerModel server
            = core::ServerModel::create(name, host, 22, QStringLiteral("admin"));
        // The id is overwritten after create so that tests choose it; port 22 and the user "admin"
        // stay fixed.
        server.id = id;
        awaitTask(storage->saveServer(server));
        servers->loadServers();
        return server;
    }

    QStringList storedNames() const
    {
        // The names are read straight from storage rather than from the controller, so they show
        // what was persisted.
        QStringList names;
        for (const core::ShortcutModel &shortcut : storage->getAllShortcuts())
            names << shortcut.name;
        return names;
    }

    // The open dialog of that type, shown over the window.
    template<class T>
    T *shown() const
    {
        // Only dialogs parented under the window are searched, and null is returned when none of
        // them is visible.
        for (T *dialog : window->findChildren<T *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    MemorySecureStore secrets;
    std::unique_ptr<core::BackendClient> client;
    std::unique_ptr<core::StorageService> storage;
    std::unique_ptr<core::EncryptionService> vault;
    core::SshSettings ssh;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingNavigator navigator;
    RecordingToaster toaster;
    RecordingClipboard clipboard;
    ScriptedDialogs dialogs;
    std::unique_ptr<core::ServerController> servers;
    std::unique_ptr<core::ShortcutController> controller;
    std::unique_ptr<QWidget> window;
    ui::ShortcutsScreen *screen = nullptr;
};

} // namespace corvane::test
