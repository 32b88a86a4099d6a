#pragma once

#include "app/application.h"
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/storage/encryption_service.h"
#include "support/await_task.h"
#include "support/test_servers.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace corvane::test {

// The whole program on a data folder of its own, started, with the test sshd's host key known
// already (so no dialog interrupts a connection).
struct StartedProgram
{
    TestServers servers = TestServers::load();
    QTemporaryDir dir;
    QString dataDir = dir.filePath(QStringLiteral("data"));
    bool hostKnown
        = QDir().mkpath(dataDir)
          && QFile::copy(servers.knownHostsFile(), dataDir + QStringLiteral("/known_hosts"));
    std::unique_ptr<app::Application> application = start();

    std::unique_ptr<app::Application> start()
    {
        auto program = std::make_unique<app::Application>(
            *qApp, core::AppConfig{}, app::AppPaths{dataDir, dir.path()});
        awaitTask(program->start());
        return program;
    }

    ui::Router &router() { return application->window().router(); }
    ui::Workspace &workspace() { return application->workspace(); }

    // Whether the program came through its splash and sign-in to the home screen in time.
    [[nodiscard]] bool reachesHome()
    {
        return QTest::qWaitFor([this] { return router().currentRoute() == core::routes::home; },
                               10000);
    }

    // Ends the program and starts it again on the same data.
    void restart()
    {
        application.reset();
        application = start();
    }

    // Stores a server of the test sshd that logs in with its password.
    core::ServerModel addServer(const QString &name)
    {
        auto &registry = application->registry();
        auto server = core::ServerModel::create(
            name, servers.sshHost(), servers.sshPort(), servers.sshUser());
        server.password = awaitTask(registry.find<core::EncryptionService>().storeCredentials(
            QStringLiteral("password_") + server.id, servers.sshPassword()));
        awaitTask(registry.find<core::StorageService>().saveServer(server));
        return server;
    }
};

} // namespace corvane::test
