/*
 * Builds a scripts screen for tests on the real server and script controllers, with storage,
 * preferences and script files in a temporary folder, a manual clock, and ports and dialogs that
 * record what they are given. RecordingUploader keeps every upload in a shared list that the
 * fixture reads after the uploader has been moved into the controller. The constructor has to
 * create the store, storage, vault and server controller first, and then the window, the
 * window-bound dialogs and the script controller. Tests seed data with addStored and addServer,
 * call open to show the screen, and then find a visible dialog with shown.
 */
#pragma once

#include "core/records/storage_service.h"
#include "core/scripts/script_controller.h"
#include "core/scripts/script_storage_service.h"
#include "core/scripts/script_uploader.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "ui/scripts/scripts_screen.h"
#include "ui/scripts/widget_script_dialogs.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace corvane::test {

// Records what would be uploaded; nothing leaves the machine.
class RecordingUploader final : public core::ScriptUploader
{
public:
    // One recorded upload: the target server's id, the remote path and the exact bytes.
    struct Call
    {
        QString serverId;
        QString path;
        QByteArray content;
    };

    // Appends the call, runs the connected callback at once and finishes without doing any network
    // work, so the controller moves straight on to its result step.
    QCoro::Task<> upload(core::ServerModel server,
                         QString path,
                         QByteArray content,
                         std::function<void()> connected) override
    {
        calls->append({server.id, path, content});
        connected();
        co_return;
    }

    // The list is shared so that the fixture's uploads pointer still reaches it after the uploader
    // itself is owned by the controller.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();
};

// The scripts screen in a window of its own, over a real controller on files in a temporary
// folder, recording ports, dialogs drawn over the window and an uploader that records.
struct ScriptScreens
{
    // The statements follow the members' dependencies: each service takes references to ones built
    // just before it. awaitTask runs the store's asynchronous open to completion.
    ScriptScreens()
    {
        store = awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        storage = std::make_unique<core::StorageService>(*store, dir.path());
        vault = std::make_unique<core::EncryptionService>(secrets, QStringLiteral("key text"));
        // The known hosts file lives in the temporary folder, so SSH checks never read or write
        // the user's own file.
        ssh.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        // The factory captures this and builds a fresh SSHService for each request, from the
        // dialogs it is handed and the fixture's ssh settings.
        servers = std::make_unique<core::ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [this](core::Dialogs &asked) {
                return std::make_unique<core::SSHService>(asked, ssh);
            });
        window = std::make_unique<QWidget>();
        scriptDialogs = std::make_unique<ui::WidgetScriptDialogs>(*window);
        auto uploader = std::make_unique<RecordingUploader>();
        // The shared list is taken before the uploader is moved away.
        uploads = uploader->calls;
        // Shortcuts created by the controller are collected in the shortcuts list, so tests can
        // count them.
        controller = std::make_unique<core::ScriptController>(
            core::ScriptController::Ports{toaster, *scriptDialogs, clipboard},
            std::make_unique<core::ScriptStorageService>(dir.path(), secrets, nullptr),
            *storage,
            std::move(uploader),
            [this](core::ShortcutModel shortcut) { shortcuts.append(shortcut); },
            clock);
    }

    // The window and its child screen are destroyed before the controller the screen was built on.
    // The default order would destroy the controller first, because it is declared after the
    // window.
    ~ScriptScreens()
    {
        window.reset();
        controller.reset();
    }

    // Each call creates a screen parented to the window, which owns it. A window that is never
    // exposed only logs a warning; the test is not stopped.
    ui::ScriptsScreen &open(int width, int height = 800)
    {
        window->resize(width, height);
        screen
            = new ui::ScriptsScreen(*controller, *servers, navigator, toaster, clock, window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("The window was not shown");
        return *screen;
    }

    core::ScriptTemplateModel
    addStored(const QString &name, const QString &type = QStringLiteral("nodejs"), bool pm2 = false)
    {
        // Each script is added at a later clock reading than the one before.
        clock->advance(1);
        core::ScriptTemplateModel script;
        script.name = name;
        // Repository and deploy path come from the lower-cased name: Shop gives a repository
        // ending in shop.git and the deploy path /var/www/shop.
        script.githubUrl
            = QStringLiteral("https://github.com/acme/") + name.toLower() + QStringLiteral(".git");
        script.serverType = type;
        script.buildCommand = QStringLiteral("npm install && npm run build");
        script.buildOutputPath = QStringLiteral("dist");
        script.outputFileName = QStringLiteral("bundle.js");
        script.deployPath = QStringLiteral("/var/www/") + name.toLower();
        script.usePm2 = pm2;
        // With PM2 the app name is the lower-cased name; the process id stays unset.
        if (pm2)
            script.pm2AppName = name.toLower();
        awaitTask(controller->addScript(script));
        // Relies on the controller listing scripts in the order they were added.
        return controller->scripts().last();
    }

    // Port 22 and user admin are fixed. The given id replaces the generated one so tests can match
    // upload targets. The server controller reloads so the new server shows up in its list.
    core::ServerModel addServer(const QString &id, const QString &name, const QString &host)
    {
        core::ServerModel server
            = core::ServerModel::create(name, host, 22, QStringLiteral("admin"));
        server.id = id;
        awaitTask(storage->saveServer(server));
        servers->loadServers();
        return server;
    }

    // Returns the first visible T under the window, or nullptr when none is visible. This works
    // because dialogs are children of the window.
    template<class T>
    T *shown() const
    {
        for (T *dialog : window->findChildren<T *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Declared first, so it is created before everything that uses its path and destroyed after
    // all of them.
    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    MemorySecureStore secrets;
    std::unique_ptr<core::StorageService> storage;
    std::unique_ptr<core::EncryptionService> vault;
    core::SshSettings ssh;
    // One clock is shared by the controller, the screens and addStored.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingNavigator navigator;
    RecordingToaster toaster;
    RecordingClipboard clipboard;
    ScriptedDialogs dialogs;
    std::unique_ptr<core::ServerController> servers;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ui::WidgetScriptDialogs> scriptDialogs;
    std::shared_ptr<QList<RecordingUploader::Call>> uploads;
    QList<core::ShortcutModel> shortcuts;
    std::unique_ptr<core::ScriptController> controller;
    // Owned by the window; nullptr until open is called.
    ui::ScriptsScreen *screen = nullptr;
};

} // namespace corvane::test
