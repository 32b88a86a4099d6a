// The file manager after its server went away (a private sshd, stopped and started again): the
// next action makes a new connection and succeeds, also when its request was already out on
// the dead one, and one that finds the server still away reports the usual error, after which
// the next one works again.
#include "core/files/file_manager_controller.h"
#include "core/files/sftp_file_session.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/category_log.h"
#include "support/local_data.h"
#include "support/private_sshd.h"
#include "support/recording_ports.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using corvane::core::FileManagerController;
using corvane::core::SftpFileSession;
using corvane::core::SSHService;

namespace corvane::test {

namespace {

// A file manager on a server of its own, which the test may stop and start.
struct ReconnectingFiles
{
    explicit ReconnectingFiles(const TestServers &servers)
        : sshd(servers)
    {
        sshd.start();
        const auto server = local.saveTestServer(
            servers, servers.sshPassword(), QStringLiteral("srv-files"), sshd.port());
        auto session = std::make_unique<SftpFileSession>(
            std::make_unique<SSHService>(dialogs,
                                         privateSettings(local.dir, sshd.knownHostsFile())),
            *local.storage,
            *local.vault);
        sftp = session.get();
        navigator.toNamed(QStringLiteral("/file-manager/:serverId"), server.id);
        controller = std::make_unique<FileManagerController>(
            FileManagerController::Ports{navigator, toaster, dialogs, fileDialogs},
            server.id,
            std::move(session));
        controller->onInit();
    }

    ~ReconnectingFiles() { controller->onClose(); }

    bool lists(const QString &name) const
    {
        const auto files = controller->files();
        return std::any_of(files.cbegin(), files.cend(), [&](const core::FileItem &item) {
            return item.name == name;
        });
    }

    // Stops the server and waits until the session has seen its connection go.
    void dropServer()
    {
        QSignalSpy lost(&sftp->sshService(), &SSHService::connectionLost);
        sshd.stop();
        QVERIFY(lost.wait(5000) || !lost.isEmpty());
    }

    PrivateSshd sshd;
    LocalData local{QStringLiteral("files reconnect key")};
    ScriptedDialogs dialogs;
    ScriptedFileDialogs fileDialogs;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    SftpFileSession *sftp = nullptr;
    std::unique_ptr<FileManagerController> controller;
};

} // namespace

class TestFileManagerReconnect final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void nextActionAfterARestartSucceeds()
    {
        ReconnectingFiles page(*m_servers);
        awaitTask(page.controller->connect());
        QVERIFY2(page.controller->isConnected(), qPrintable(page.toaster.last()));
        QVERIFY(page.lists(QStringLiteral("tmp")));

        page.dropServer();
        page.sshd.start();
        awaitTask(page.controller->listDirectory(QStringLiteral("/tmp")));
        QVERIFY2(page.toaster.toasts.isEmpty(), qPrintable(page.toaster.last()));
        QCOMPARE(page.controller->currentPath(), QStringLiteral("/tmp"));

        // Changes go through the new connection as well.
        const QString folder
            = QStringLiteral("corvane-back-%1")
                  .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        awaitTask(page.controller->createFolder(folder));
        QCOMPARE(page.toaster.last(), QStringLiteral("Success|Folder created successfully"));
        QVERIFY(page.lists(folder));
        page.fileDialogs.confirmAnswers = {true};
        core::FileItem created;
        for (const core::FileItem &item : page.controller->files()) {
            if (item.name == folder)
                created = item;
        }
        awaitTask(page.controller->deleteFile(created));
        QVERIFY(!page.lists(folder));
    }

    // The session has not heard of the loss yet when the action starts: its request fails on
    // the dead connection, and the action is tried once more on a new one.
    void requestOutWhenTheConnectionWentIsTriedAgain()
    {
        ReconnectingFiles page(*m_servers);
        awaitTask(page.controller->connect());
        QVERIFY2(page.controller->isConnected(), qPrintable(page.toaster.last()));
        QSignalSpy lost(&page.sftp->sshService(), &SSHService::connectionLost);
        page.sshd.stop();
        page.sshd.start();
        QVERIFY(lost.isEmpty());

        CategoryLog log("corvane.ssh");
        awaitTask(page.controller->listDirectory(QStringLiteral("/tmp")));
        QVERIFY2(page.toaster.toasts.isEmpty(), qPrintable(page.toaster.last()));
        QCOMPARE(page.controller->currentPath(), QStringLiteral("/tmp"));
        // The listing met the dead connection and made exactly one new one. (The loss signal
        // itself may never come: a connection replaced before its queued signal arrives has
        // nothing left to report.)
        QCOMPARE(
            log.lines().filter(QStringLiteral("reconnecting the file manager's session")).size(),
            1);
    }

    void actionWhileTheServerIsAwayFailsAsUsual()
    {
        ReconnectingFiles page(*m_servers);
        awaitTask(page.controller->connect());
        QVERIFY2(page.controller->isConnected(), qPrintable(page.toaster.last()));

        page.dropServer();
        awaitTask(page.controller->listDirectory(QStringLiteral("/tmp")));
        QVERIFY2(page.toaster.last().startsWith(QStringLiteral(
                     "Error|Failed to list directory: Exception: Failed to connect")),
                 qPrintable(page.toaster.last()));
        // The last good listing stays.
        QCOMPARE(page.controller->currentPath(), QStringLiteral("/"));

        page.sshd.start();
        page.toaster.toasts.clear();
        awaitTask(page.controller->listDirectory(QStringLiteral("/tmp")));
        QVERIFY2(page.toaster.toasts.isEmpty(), qPrintable(page.toaster.last()));
        QCOMPARE(page.controller->currentPath(), QStringLiteral("/tmp"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestFileManagerReconnect)
#include "tst_file_manager_reconnect.moc"
