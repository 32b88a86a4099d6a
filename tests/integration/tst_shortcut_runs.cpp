// Shortcut runs against the test sshd: what a run hands back and what it leaves in the history.
#include "core/records/command_model.h"
#include "core/shortcuts/shortcut_controller.h"
#include "core/ssh/ssh_service.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;

// All tests share one controller that owns a single SSHService, so they depend on running in
// order. failedHistorySaveStillShowsTheRun comes last because it breaks the store for good.
class TestShortcutRuns final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    std::unique_ptr<LocalData> m_data;
    QString m_serverId;
    RecordingToaster m_toaster;
    ScriptedDialogs m_dialogs;
    SshSettings m_settings;
    std::unique_ptr<ShortcutController> m_controller;

    // The store gives the newest record first, which runs relies on when it takes records.first().
    QList<CommandModel> history() const { return m_data->storage->getAllCommands(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_servers = TestServers::load();
        m_data = std::make_unique<LocalData>();
        m_serverId = m_data->saveTestServer(*m_servers, m_servers->sshPassword()).id;
        m_settings.knownHostsFile = m_data->dir.filePath(QStringLiteral("known_hosts"));
        m_settings.userKnownHostsFile = m_data->dir.filePath(QStringLiteral("user_known_hosts"));
        // The one prepared answer accepts the host key when the first connection asks.
        m_dialogs.hostKeyAnswers = {true};
        m_controller = std::make_unique<ShortcutController>(
            m_toaster,
            *m_data->storage,
            *m_data->vault,
            std::make_unique<SSHService>(m_dialogs, m_settings));
    }

    void runs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitStatus");
        // The expected output shows the remote "\r\n" turned into "\n".
        QTest::newRow("prints") << QStringLiteral("printf 'a\\r\\nb\\n'")
                                << QStringLiteral("a\nb\n") << 0;
        QTest::newRow("prints nothing") << QStringLiteral("true") << QString() << 0;
        QTest::newRow("fails") << QStringLiteral("false") << QString() << 1;
        QTest::newRow("error output included")
            << QStringLiteral("echo oops >&2; exit 3") << QStringLiteral("oops\n") << 3;
        // read finds its input already at end, so x is empty and read's status is 1, while the run
        // itself exits with 0.
        QTest::newRow("input ends at once")
            << QStringLiteral("read x; echo \"got[$x] $?\"") << QStringLiteral("got[] 1\n") << 0;
        // The colour escape codes are removed and the "\r\n" is turned into "\n", leaving "OK\n".
        QTest::newRow("colours cleaned")
            << QStringLiteral("printf '\\033[32mOK\\033[0m\\r\\n'") << QStringLiteral("OK\n") << 0;
    }

    void runs()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(int, exitStatus);
        const auto before = history().size();
        const auto result = awaitTask(m_controller->executeCommand(m_serverId, command));
        QCOMPARE(result.output, output);
        QCOMPARE(result.exitStatus, exitStatus);
        // success must follow the exit status: true only for 0.
        QCOMPARE(result.success, exitStatus == 0);
        QVERIFY(!result.cancelled);
        QVERIFY(!m_controller->isLoading());

        const auto records = history();
        QCOMPARE(records.size(), before + 1);
        const CommandModel &last = records.first();
        QCOMPARE(last.command, command);
        QCOMPARE(last.serverId, m_serverId);
        QCOMPARE(last.output, output);
        QCOMPARE(last.exitCode, exitStatus);
        QCOMPARE(last.isSuccess, exitStatus == 0);
    }

    void endlessOutputIsCappedWithANote()
    {
        // The command produces 3,000,000 bytes of "y\n". The kept output is shorter than that and
        // does not end in "y\n", so something follows the kept part.
        const auto result = awaitTask(
            m_controller->executeCommand(m_serverId, QStringLiteral("yes | head -c 3000000")));
        QVERIFY(result.truncated);
        QVERIFY(result.output.size() < 3000000);
        QVERIFY(result.output.startsWith(QStringLiteral("y\ny\n")));
        QVERIFY(!result.output.endsWith(QStringLiteral("y\n")));
    }

    void cancelEndsARunningCommand()
    {
        const auto before = history().size();
        // The timer's context is the controller, so the lambda is dropped if the controller is
        // destroyed first. After 1.5 s it checks that the command is running and cancels it.
        QTimer::singleShot(1500, m_controller.get(), [this] {
            QVERIFY(m_controller->isRunning());
            m_controller->cancelCommand();
        });
        const auto result = awaitTask(
            m_controller->executeCommand(m_serverId, QStringLiteral("sleep 60")), 20000);
        QVERIFY(result.cancelled);
        QVERIFY(!result.success);
        QVERIFY(!m_controller->isRunning());
        QVERIFY(!m_controller->isLoading());
        // A cancelled run leaves no history record.
        QCOMPARE(history().size(), before);

        // The next run connects anew.
        const auto next
            = awaitTask(m_controller->executeCommand(m_serverId, QStringLiteral("echo again")));
        QCOMPARE(next.output, QStringLiteral("again\n"));
    }

    void unknownServerIsAFailedRun()
    {
        const auto before = history().size();
        const auto result = awaitTask(
            m_controller->executeCommand(QStringLiteral("nope"), QStringLiteral("uptime")));
        QVERIFY(!result.success);
        QVERIFY(result.output.isEmpty());
        QCOMPARE(history().size(), before);
    }

    // Last: the store cannot be written afterwards.
    void failedHistorySaveStillShowsTheRun()
    {
        const QString storeFile = m_data->dir.filePath(QStringLiteral("store.json"));
        QVERIFY(QFile::remove(storeFile));
        // Removing the file and putting a folder of the same name in its place makes every later
        // store write fail.
        QVERIFY(QDir().mkdir(storeFile)); // a folder in its place: the next write fails
        const auto before = history().size();
        const auto result
            = awaitTask(m_controller->executeCommand(m_serverId, QStringLiteral("echo ran")));
        QVERIFY(result.success);
        QCOMPARE(result.output, QStringLiteral("ran\n"));
        // The run's result is still returned, but no record is added and no toast reports the
        // failed save.
        QCOMPARE(history().size(), before);
        QVERIFY(m_toaster.toasts.isEmpty());
    }

    // The controller, and the SSH service it owns, are released here at the end of the test case
    // rather than with the test object.
    void cleanupTestCase() { m_controller.reset(); }
};

CORVANE_TEST_MAIN(TestShortcutRuns)
#include "tst_shortcut_runs.moc"
