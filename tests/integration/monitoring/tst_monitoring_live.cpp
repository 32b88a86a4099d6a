// The monitoring sampler and page against the real test sshd: a pass gives figures in range,
// the Auto switch stops the ticks, leaving the route disconnects, an unknown server fails.
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/ssh_monitoring_session.h"
#include "core/monitoring/stats_readers.h"
#include "core/ssh/ssh_service.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "ui/monitoring/metric_card.h"
#include "ui/monitoring/monitoring_screen.h"
#include "ui/monitoring/uptime_card.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using corvane::core::MonitoringController;
using corvane::core::SSHService;
using json = nlohmann::ordered_json;

namespace corvane::test {

namespace {

// A stored server record for the test sshd with its password in the vault, and the ports a
// monitoring controller needs.
struct Setup
{
    // Each preference in the JSON object is saved and awaited before the server record exists; for
    // example {"monitoring_refresh_interval": 1} stores one preference of that name with the value
    // 1. The two known-hosts paths point into the temporary data directory, so no file outside the
    // test is read or written.
    explicit Setup(const TestServers &servers, const json &preferences = json::object())
    {
        for (const auto &[name, value] : preferences.items())
            awaitTask(local.storage->savePreference(QString::fromStdString(name), value));
        // Only the id of the returned record is kept; tests pass it to the route and the
        // controller, and the password goes in with the record.
        serverId = local.saveTestServer(servers, servers.sshPassword()).id;
        settings.knownHostsFile = local.dir.filePath(QStringLiteral("known_hosts"));
        settings.userKnownHostsFile = local.dir.filePath(QStringLiteral("user_known_hosts"));
        // One scripted yes for a host-key question, so the first connection to the test sshd can
        // accept its key.
        dialogs.hostKeyAnswers.push_back(true);
    }

    // Every call builds a new SSHService from this setup's dialogs and settings and moves it into
    // the session, so two sessions never share a connection.
    std::shared_ptr<core::SshMonitoringSession> makeSession()
    {
        return std::make_shared<core::SshMonitoringSession>(
            std::make_unique<SSHService>(dialogs, settings), *local.storage, *local.vault);
    }

    // Navigates to the monitoring route for the id before the controller is built, then runs
    // onInit on it. The controller gets the shared manual clock, so tests can move its time by
    // hand.
    std::unique_ptr<MonitoringController>
    makeController(const QString &id, std::shared_ptr<core::SshMonitoringSession> session)
    {
        navigator.toNamed(core::routes::monitoring, id);
        auto controller = std::make_unique<MonitoringController>(
            navigator, toaster, *local.storage, id, std::move(session), clock);
        controller->onInit();
        return controller;
    }

    LocalData local{QStringLiteral("monitoring-key")};
    core::SshSettings settings;
    ScriptedDialogs dialogs;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    QString serverId;
    // Shared with every controller this setup makes; advancing it changes the time those
    // controllers read.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// Runs every command with a PATH that holds only some tools, as on a server that lacks the
// others, and records the commands asked for.
class RestrictedPathSession final : public core::MonitoringSession
{
public:
    RestrictedPathSession(std::shared_ptr<core::MonitoringSession> inner, QString path)
        : m_inner(std::move(inner))
        , m_path(std::move(path))
    {}

    QCoro::Task<void> connect(QString serverId) override
    {
        return m_inner->connect(std::move(serverId));
    }

    // The command is recorded as asked, without the prefix, so tests can compare it with the
    // readers' constants. The inner session receives "PATH=<dir>; " in front; for a directory
    // /tmp/t and the command uptime it runs "PATH=/tmp/t; uptime".
    QCoro::Task<QString> executeCommand(QString command) override
    {
        commands.append(command);
        return m_inner->executeCommand(QStringLiteral("PATH=%1; ").arg(m_path) + command);
    }

    QCoro::Task<void> disconnect() override { return m_inner->disconnect(); }

    void setConnectionLostHandler(LossHandler handler) override
    {
        m_inner->setConnectionLostHandler(std::move(handler));
    }

    // Filled in call order by executeCommand and read by the test afterwards.
    QStringList commands;

private:
    std::shared_ptr<core::MonitoringSession> m_inner;
    QString m_path;
};

} // namespace

class TestMonitoringLive final : public QObject
{
    Q_OBJECT

private:
    // Loaded once in initTestCase; each test dereferences it.
    std::optional<TestServers> m_servers;

private Q_SLOTS:
    void initTestCase() { m_servers = TestServers::load(); }

    // One full pass must give no toast (a failure prints the last toast), percentages within 0 to
    // 100 and non-negative load averages. The first sample has no network rate, because a rate
    // needs two byte counts, but its received-byte count is kept for the next one.
    void passGivesFiguresInRange()
    {
        Setup setup(*m_servers);
        auto controller = setup.makeController(setup.serverId, setup.makeSession());
        awaitTask(controller->connectAndFetchStats());
        QVERIFY2(setup.toaster.toasts.isEmpty(), qPrintable(setup.toaster.last()));
        QVERIFY(controller->isConnected());
        QVERIFY(!controller->isLoading());
        QVERIFY(controller->currentStats());
        const core::ServerStats first = *controller->currentStats();
        for (const double percent : {first.cpuUsage, first.memoryUsage, first.diskUsage}) {
            QVERIFY2(percent >= 0 && percent <= 100, qPrintable(QString::number(percent)));
        }
        QVERIFY(first.memoryUsage > 0);
        QVERIFY(first.diskUsage > 0);
        QVERIFY(first.load1 >= 0 && first.load5 >= 0 && first.load15 >= 0);
        QVERIFY(!first.uptime.isEmpty());
        QVERIFY(!first.uptime.contains(QStringLiteral("up ")));
        QVERIFY(!first.networkRx);
        QVERIFY(controller->lastRxBytes() > 0);
        QVERIFY(controller->isAutoRefreshRunning());

        // A second pass a second or more later has a rate.
        setup.clock->advance(1100);
        awaitTask(controller->fetchStats());
        QCOMPARE(controller->statsHistory().size(), 2);
        QVERIFY(controller->currentStats()->networkRx);
        QVERIFY(*controller->currentStats()->networkRx >= 0);
        QVERIFY(*controller->currentStats()->networkTx >= 0);
        // Closing stops the auto-refresh started by the first pass and ends the session.
        controller->onClose();
    }

    // With an interval of 1 the ticks come fast enough that three samples can arrive within the 20
    // s wait.
    void switchingAutoOffStopsTheTicks()
    {
        Setup setup(*m_servers, json{{"monitoring_refresh_interval", 1}});
        auto controller = setup.makeController(setup.serverId, setup.makeSession());
        controller->onReady();
        QTRY_VERIFY_WITH_TIMEOUT(controller->statsHistory().size() >= 3, 20000);
        controller->setAutoRefresh(false);
        QVERIFY(!controller->isAutoRefreshRunning());
        // A pass a tick started just before may still land (slowly on a busy machine); after
        // that nothing comes.
        QTest::qWait(3000);
        const auto settled = controller->statsHistory().size();
        QTest::qWait(3000);
        // After the settling wait, 3 s more with Auto off must add no sample.
        QCOMPARE(controller->statsHistory().size(), settled);

        // Turning Auto back on must bring a new sample within 20 s.
        controller->setAutoRefresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(controller->statsHistory().size() > settled, 20000);
        controller->onClose();
    }

    // The registry closes the controller when the route leaves the stack, as the router does.
    void leavingTheRouteDisconnects()
    {
        Setup setup(*m_servers);
        // The test keeps its own shared pointer to the session, so the ssh reference below stays
        // valid after the registry destroys the controller.
        auto session = setup.makeSession();
        core::ServiceRegistry registry;
        // Any number works as long as setCurrentRoute and routeClosed get the same one.
        const int route = 7;
        registry.setCurrentRoute(route);
        setup.navigator.toNamed(core::routes::monitoring, setup.serverId);
        // The controller is registered while route 7 is current, so closing that route is what
        // removes it.
        registry.lazyPut<MonitoringController>(
            [&] {
                return std::make_unique<MonitoringController>(
                    setup.navigator, setup.toaster, *setup.local.storage, setup.serverId, session);
            },
            /*recreate=*/true);
        // QPointer turns null when the controller is deleted, which is how the test sees
        // routeClosed destroy it.
        QPointer<MonitoringController> controller = &registry.find<MonitoringController>();
        // The ready hooks start the first pass, with no explicit connectAndFetchStats call.
        registry.runReadyHooks();
        QTRY_VERIFY_WITH_TIMEOUT(controller && controller->currentStats(), 20000);
        SSHService &ssh = session->sshService();
        QVERIFY(ssh.isConnected());

        registry.routeClosed(route);
        QTRY_VERIFY(!controller);
        QTRY_COMPARE(ssh.connectionStatus(), SSHService::ConnectionStatus::disconnected);
        QVERIFY(!ssh.isConnected());
        // Closing the route must not show any error.
        QVERIFY(setup.toaster.toasts.isEmpty());
    }

    // Without top the CPU pipeline still succeeds, printing only the shell's complaint; the
    // reading comes from /proc/stat instead of showing 0.
    void cpuFallsBackOnAServerWithoutTop()
    {
        Setup setup(*m_servers);
        // Under /tmp and open to all: the commands run as the server's test account.
        QTemporaryDir tools(QStringLiteral("/tmp/corvane-tools-XXXXXX"));
        QVERIFY(tools.isValid());
        // Owner read, write and execute; group and others read and execute, so another account can
        // list the directory and run the links in it.
        QVERIFY(QFile::setPermissions(tools.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::ExeOther));
        // Each tool is looked up on this machine's PATH and linked into the directory; a missing
        // tool fails the test with its name. top is not linked, so the restricted PATH lacks it.
        for (const char *name : {"grep", "awk", "cut"}) {
            const QString tool = QString::fromLatin1(name);
            const QString found = QStandardPaths::findExecutable(tool);
            QVERIFY2(!found.isEmpty(), name);
            QVERIFY(QFile::link(found, tools.filePath(tool)));
        }
        auto session = std::make_shared<RestrictedPathSession>(setup.makeSession(), tools.path());
        awaitTask(session->connect(setup.serverId));

        // Exactly two commands must run, in this order: the main CPU command and then the
        // fallback.
        const double cpu = awaitTask(core::StatsReaders::cpuUsage(session));
        QCOMPARE(
            session->commands,
            (QStringList{core::StatsReaders::cpuCommand, core::StatsReaders::cpuFallbackCommand}));
        // The share of busy time since boot.
        QVERIFY2(cpu > 0 && cpu <= 100, qPrintable(QString::number(cpu)));
        awaitTask(session->disconnect());
    }

    // The id has no stored record, so connecting must fail.
    void unknownServerFailsWithAToast()
    {
        Setup setup(*m_servers);
        auto controller
            = setup.makeController(QStringLiteral("no-such-server"), setup.makeSession());
        // The screen is built before connecting so that it observes the failure.
        ui::MonitoringScreen screen(*controller, setup.navigator);
        awaitTask(controller->connectAndFetchStats());
        // Exactly one toast, titled Error and with the stated message prefix.
        QCOMPARE(setup.toaster.toasts.size(), 1);
        QCOMPARE(setup.toaster.toasts.first().title, QStringLiteral("Error"));
        QVERIFY(setup.toaster.toasts.first().message.startsWith(
            QStringLiteral("Failed to connect: Exception: ")));
        QCOMPARE(screen.state(), ui::MonitoringScreen::State::failed);
        // A later pass after the failure must give no figures and leave the screen failed.
        awaitTask(controller->fetchStats());
        QVERIFY(!controller->currentStats());
        QCOMPARE(screen.state(), ui::MonitoringScreen::State::failed);
    }

    void pageShowsTheLiveFigures()
    {
        Setup setup(*m_servers);
        auto controller = setup.makeController(setup.serverId, setup.makeSession());
        // Sized and shown so the cards are really laid out.
        ui::MonitoringScreen screen(*controller, setup.navigator);
        screen.resize(900, 1200);
        screen.show();
        // Before connecting, the screen must be in the connecting state.
        QCOMPARE(screen.state(), ui::MonitoringScreen::State::connecting);
        awaitTask(controller->connectAndFetchStats());
        QCOMPARE(screen.state(), ui::MonitoringScreen::State::loaded);
        // The cards are looked up by object name.
        const auto *cpu = screen.findChild<ui::MetricCard *>(QStringLiteral("cpuCard"));
        QVERIFY(cpu->valueText().endsWith(u'%'));
        QCOMPARE(screen.findChild<ui::UptimeCard *>(QStringLiteral("uptimeCard"))->uptime(),
                 controller->currentStats()->uptime);
        controller->onClose();
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestMonitoringLive)
#include "tst_monitoring_live.moc"
