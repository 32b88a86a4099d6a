// The monitoring sampler under a server that goes away and comes back (a private sshd, stopped
// and started again): sampling pauses with the last figures kept, the countdown runs, and once
// the server is back sampling resumes at once and the timer with it.
#include "core/app/route_names.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/ssh_monitoring_session.h"
#include "core/records/storage_service.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/private_sshd.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QTest>

#include <nlohmann/json.hpp>

using corvane::core::MonitoringController;
using corvane::core::SessionReconnector;
using corvane::core::SSHService;

namespace corvane::test {

class TestMonitoringReconnect final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void samplingResumesWhenTheServerIsBack()
    {
        PrivateSshd sshd(*m_servers);
        sshd.start();
        LocalData local{QStringLiteral("monitoring reconnect key")};
        // A tick every second, so that resumed ticks show within the test.
        awaitTask(local.storage->savePreference(QStringLiteral("monitoring_refresh_interval"),
                                                core::StorageService::json(1)));
        const auto server = local.saveTestServer(
            *m_servers, m_servers->sshPassword(), QStringLiteral("srv-watch"), sshd.port());
        ScriptedDialogs dialogs;
        RecordingNavigator navigator;
        RecordingToaster toaster;
        auto session = std::make_shared<core::SshMonitoringSession>(
            std::make_unique<SSHService>(dialogs,
                                         privateSettings(local.dir, sshd.knownHostsFile())),
            *local.storage,
            *local.vault);
        navigator.toNamed(core::routes::monitoring, server.id);
        MonitoringController controller(navigator, toaster, *local.storage, server.id, session);
        controller.reconnector().setSecondLength(std::chrono::milliseconds(40));
        controller.onInit();
        awaitTask(controller.connectAndFetchStats());
        QVERIFY2(controller.currentStats(), qPrintable(toaster.last()));
        QVERIFY(controller.isAutoRefreshRunning());

        sshd.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isConnected(), 5000);
        QVERIFY(controller.reconnector().state() != SessionReconnector::State::idle);
        QVERIFY(!controller.isAutoRefreshRunning());
        // The last figures stay on screen while the server is away.
        QVERIFY(controller.currentStats());
        QTRY_VERIFY_WITH_TIMEOUT(controller.reconnector().attempts() >= 2, 20000);
        const qsizetype before = controller.statsHistory().size();
        QVERIFY(toaster.toasts.isEmpty());

        sshd.start();
        QTRY_COMPARE_WITH_TIMEOUT(
            controller.reconnector().state(), SessionReconnector::State::idle, 30000);
        QVERIFY(controller.isConnected());
        // A sample at once, then the timer's.
        QTRY_VERIFY_WITH_TIMEOUT(controller.statsHistory().size() > before, 20000);
        QVERIFY(controller.isAutoRefreshRunning());
        const qsizetype resumed = controller.statsHistory().size();
        QTRY_VERIFY_WITH_TIMEOUT(controller.statsHistory().size() > resumed, 20000);
        QVERIFY(controller.currentStats()->cpuUsage >= 0);
        QVERIFY(!controller.currentStats()->uptime.isEmpty());

        controller.onClose();
        QTRY_COMPARE_WITH_TIMEOUT(session->sshService().connectionStatus(),
                                  SSHService::ConnectionStatus::disconnected,
                                  10000);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestMonitoringReconnect)
#include "tst_monitoring_reconnect.moc"
