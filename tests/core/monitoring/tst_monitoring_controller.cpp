// The monitoring sampler over a canned session: connecting, passes and their samples, network
// rates, the history cap, failing readers, concurrency, auto-refresh and closing.
#include "core/app/route_names.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/stats_readers.h"
#include "core/records/storage_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/canned_session.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using corvane::core::MonitoringController;
using corvane::core::StatsReaders;
using json = nlohmann::ordered_json;

namespace corvane::test {

namespace {

// MiB lets counter growth be written in mebibytes, so the expected rates below read as MiB per
// second.
constexpr double MiB = 1024.0 * 1024.0;
// These are the receive and send byte counters the canned session reports until setCounters
// changes them, as the first-sample test shows.
constexpr double baseRx = 5000000;
constexpr double baseTx = 2000000;

// A controller on the monitoring route of server "srv-1", its session answering like a
// healthy server, and a clock the test moves by hand.
struct Rig
{
    // Preferences are saved and the route is set before the controller exists, so the controller
    // can pick them up when it is made and in onInit. onInit only starts the work, which leaves
    // the controller loading with no sample.
    explicit Rig(const json &preferences = json::object())
    {
        store = awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        storage = std::make_unique<core::StorageService>(*store, dir.path());
        for (const auto &[name, value] : preferences.items())
            awaitTask(storage->savePreference(QString::fromStdString(name), value));
        navigator.toNamed(core::routes::monitoring, QStringLiteral("srv-1"));
        session->answerLikeAServer();
        controller = std::make_unique<MonitoringController>(
            navigator, toaster, *storage, QStringLiteral("srv-1"), session, clock);
        controller->onInit();
    }

    // connect and pass wait for the controller's task to finish before returning.
    void connect() { awaitTask(controller->connectAndFetchStats()); }
    void pass() { awaitTask(controller->fetchStats()); }
    void advance(qint64 ms) { clock->advance(ms); }
    // This dereferences the optional sample, so call it only once a sample exists.
    const core::ServerStats &current() const { return *controller->currentStats(); }

    // Declared first, the temporary directory is removed last, after the store and storage that
    // use its files. The controller is declared last, so it is destroyed before everything it
    // holds references to.
    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    std::unique_ptr<core::StorageService> storage;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    // The controller gets shared pointers to the session and clock, so the test can keep steering
    // both after handing them over.
    std::shared_ptr<CannedSession> session = std::make_shared<CannedSession>();
    std::shared_ptr<ManualClock> clock
        = std::make_shared<ManualClock>(QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0)));
    std::unique_ptr<MonitoringController> controller;
};

} // namespace

class TestMonitoringController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesServerAndRefreshPreferences_data()
    {
        QTest::addColumn<QString>("preferences");
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<int>("interval");
        // With nothing stored, auto-refresh is on and the interval is 5 s.
        QTest::newRow("nothing stored") << "{}" << true << 5;
        QTest::newRow("switched off, every 2 s")
            << R"({"auto_refresh_monitoring": false, "monitoring_refresh_interval": 2})" << false
            << 2;
        // 12.6 rounds to 13, not down to 12.
        QTest::newRow("fractional interval rounds")
            << R"({"monitoring_refresh_interval": 12.6})" << true << 13;
        // An interval under one second, or a value of the wrong type, falls back to the default.
        QTest::newRow("interval below a second is ignored")
            << R"({"monitoring_refresh_interval": 0})" << true << 5;
        QTest::newRow("values of the wrong type are ignored")
            << R"({"auto_refresh_monitoring": "no", "monitoring_refresh_interval": "10"})" << true
            << 5;
    }

    void takesServerAndRefreshPreferences()
    {
        QFETCH(QString, preferences);
        QFETCH(bool, autoRefresh);
        QFETCH(int, interval);
        Rig rig(json::parse(preferences.toStdString()));
        QCOMPARE(rig.controller->serverId(), QStringLiteral("srv-1"));
        QCOMPARE(rig.controller->autoRefresh(), autoRefresh);
        QCOMPARE(rig.controller->refreshInterval(), interval);
        // Between entering the page and the first frame it is already connecting.
        QVERIFY(rig.controller->isLoading());
        QVERIFY(!rig.controller->currentStats());
    }

    void failedConnectionShowsToastAndStaysEmpty()
    {
        Rig rig;
        rig.session->connectFailure = QStringLiteral("Failed to connect: Connection refused");
        // Loading was already switched on by onInit before the spy existed, so only the change
        // back to off is seen.
        QSignalSpy loading(rig.controller.get(), &MonitoringController::isLoadingChanged);
        rig.connect();
        QCOMPARE(rig.toaster.toasts.size(), 1);
        // The toast message is "Failed to connect: Exception: " followed by the session's own
        // failure text.
        QCOMPARE(rig.toaster.last(),
                 QStringLiteral(
                     "Error|Failed to connect: Exception: Failed to connect: Connection refused"));
        QCOMPARE(loading.size(), 1);
        QVERIFY(!rig.controller->isLoading());
        QVERIFY(!rig.controller->isConnected());
        QVERIFY(!rig.controller->currentStats());
        QVERIFY(!rig.controller->isAutoRefreshRunning());
        // Refreshing afterwards changes nothing: there is no retry.
        rig.pass();
        QVERIFY(rig.session->commands.isEmpty());
        QVERIFY(rig.controller->statsHistory().isEmpty());
    }

    void passBeforeConnectingDoesNothing()
    {
        Rig rig;
        QSignalSpy stats(rig.controller.get(), &MonitoringController::currentStatsChanged);
        rig.pass();
        // Without a connection a pass sends no command and emits no stats change.
        QVERIFY(rig.session->commands.isEmpty());
        QCOMPARE(stats.size(), 0);
    }

    void firstSampleHasFiguresButNoRateYet()
    {
        Rig rig;
        QSignalSpy connected(rig.controller.get(), &MonitoringController::isConnectedChanged);
        rig.connect();
        // The controller connects once, to the server id taken from the route.
        QCOMPARE(rig.session->connectedTo, QStringList{QStringLiteral("srv-1")});
        QCOMPARE(connected.size(), 1);
        QVERIFY(rig.controller->isConnected());
        QVERIFY(!rig.controller->isLoading());
        const auto &sample = rig.current();
        // These figures are parsed from the canned server's replies.
        QCOMPARE(sample.cpuUsage, 12.5);
        QCOMPARE(sample.memoryUsage, 43.2109);
        QCOMPARE(sample.diskUsage, 71.0);
        QCOMPARE(sample.uptime, QStringLiteral("2 days, 3 hours, 4 minutes"));
        QCOMPARE(sample.load1, 0.52);
        QCOMPARE(sample.load5, 0.58);
        QCOMPARE(sample.load15, 0.59);
        // The sample is stamped with the injected clock, not the system time.
        QCOMPARE(sample.timestamp, rig.clock->now());
        // The counters alone are the total traffic since boot, not a rate.
        QVERIFY(!sample.networkRx);
        QVERIFY(!sample.networkTx);
        // The counters read on connect become the baseline for the next rate.
        QCOMPARE(rig.controller->lastRxBytes(), baseRx);
        QCOMPARE(rig.controller->lastTxBytes(), baseTx);
        QCOMPARE(rig.controller->statsHistory(), QList<core::ServerStats>{sample});
        // A successful connect starts the auto-refresh timer, since auto-refresh defaults to on.
        QVERIFY(rig.controller->isAutoRefreshRunning());
        QVERIFY(rig.toaster.toasts.isEmpty());
    }

    void networkRateBetweenSamples_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("rxGrowth");
        QTest::addColumn<double>("txGrowth");
        QTest::addColumn<std::optional<double>>("rx");
        QTest::addColumn<std::optional<double>>("tx");
        const std::optional<double> unknown;
        // The rate is growth in bytes over elapsed seconds, in MiB/s: 10 MiB over 5000 ms gives
        // 2.0, and 0.5 MiB over 2.5 s gives 0.2.
        QTest::newRow("10 MiB over 5 seconds")
            << qint64(5000) << 10 * MiB << 0.0 << std::optional(2.0) << std::optional(0.0);
        QTest::newRow("exactly one second")
            << qint64(1000) << MiB << 3 * MiB << std::optional(1.0) << std::optional(3.0);
        QTest::newRow("part seconds count")
            << qint64(2500) << 5 * MiB << MiB / 2 << std::optional(2.0) << std::optional(0.2);
        // Under a whole second, including no time at all, gives no rate in either direction.
        QTest::newRow("under a second") << qint64(999) << MiB << MiB << unknown << unknown;
        QTest::newRow("same instant") << qint64(0) << MiB << MiB << unknown << unknown;
        // A receive counter that falls gives no rate for either direction, even though send grew
        // by a MiB.
        QTest::newRow("counter went back") << qint64(5000) << -baseRx << MiB << unknown << unknown;
    }

    void networkRateBetweenSamples()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(double, rxGrowth);
        QFETCH(double, txGrowth);
        QFETCH(std::optional<double>, rx);
        QFETCH(std::optional<double>, tx);
        Rig rig;
        rig.connect();
        rig.advance(elapsedMs);
        // setCounters changes what the session reports to the next pass.
        rig.session->setCounters(baseRx + rxGrowth, baseTx + txGrowth);
        rig.pass();
        QCOMPARE(rig.controller->statsHistory().size(), 2);
        QCOMPARE(rig.current().networkRx.has_value(), rx.has_value());
        QCOMPARE(rig.current().networkTx.has_value(), tx.has_value());
        if (rx) {
            QCOMPARE(*rig.current().networkRx, *rx);
            QCOMPARE(*rig.current().networkTx, *tx);
        }
        // The new counters become the baseline even when no rate could be given.
        QCOMPARE(rig.controller->lastRxBytes(), baseRx + rxGrowth);
    }

    // Counters that could not be read are no baseline: the next rate would be the total.
    void rateNeedsTwoReadCounters()
    {
        Rig rig;
        rig.session->fail(StatsReaders::txBytesCommand(QStringLiteral("eth0")));
        // QTest::ignoreMessage fails the test if this warning never comes, so it also checks that
        // the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, "Network stats error: Exception: channel refused");
        rig.connect();
        // A failing network reader still leaves the other figures in a sample.
        QVERIFY(rig.controller->currentStats());
        // The receive counter was read, but with send missing neither becomes the baseline.
        QCOMPARE(rig.controller->lastRxBytes(), 0.0);

        rig.session->setCounters(baseRx, baseTx);
        rig.advance(5000);
        rig.pass();
        // After setCounters both counters read, but with no baseline this pass gives no rate and
        // only stores one.
        QVERIFY(!rig.current().networkRx);

        rig.session->setCounters(baseRx + 5 * MiB, baseTx);
        rig.advance(5000);
        rig.pass();
        // 5 MiB over 5 s gives 1.0 MiB/s against the baseline set one pass earlier.
        QCOMPARE(rig.current().networkRx, std::optional(1.0));
        QCOMPARE(rig.current().networkTx, std::optional(0.0));
    }

    void historyKeepsTheSixtyNewest()
    {
        Rig rig;
        rig.connect();
        for (int i = 1; i <= 60; ++i) {
            rig.advance(5000);
            // Each pass reports CPU as its loop number, which marks the sample for the order
            // checks below.
            rig.session->reply(StatsReaders::cpuCommand, QString::number(i));
            rig.pass();
        }
        const auto &history = rig.controller->statsHistory();
        // The connect sample plus 60 passes make 61 samples, and the oldest is dropped to keep
        // historyLimit.
        QCOMPARE(history.size(), MonitoringController::historyLimit);
        // The first sample (cpu 12.5) went; the rest are in the order they were made.
        for (int i = 0; i < history.size(); ++i)
            QCOMPARE(history.at(i).cpuUsage, double(i + 1));
        for (int i = 1; i < history.size(); ++i)
            QVERIFY(history.at(i - 1).timestamp < history.at(i).timestamp);
        QCOMPARE(history.last(), rig.current());
    }

    void failingReaderKeepsThePreviousSample_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::newRow("memory") << QStringList{StatsReaders::memoryCommand};
        QTest::newRow("disk") << QStringList{StatsReaders::diskCommand};
        QTest::newRow("uptime") << QStringList{StatsReaders::uptimeCommand};
        QTest::newRow("load average") << QStringList{StatsReaders::loadAverageCommand};
        // If only the main CPU command fails, the fallback is used, so both must fail for the pass
        // to fail.
        QTest::newRow("cpu and its fallback")
            << QStringList{StatsReaders::cpuCommand, StatsReaders::cpuFallbackCommand};
    }

    void failingReaderKeepsThePreviousSample()
    {
        QFETCH(QStringList, failing);
        Rig rig;
        rig.connect();
        const core::ServerStats before = rig.current();
        for (const QString &command : failing)
            rig.session->fail(command, QStringLiteral("channel refused"));
        rig.session->setCounters(baseRx + MiB, baseTx + MiB);
        rig.advance(5000);
        QSignalSpy stats(rig.controller.get(), &MonitoringController::currentStatsChanged);
        QTest::ignoreMessage(QtWarningMsg, "Error fetching stats: Exception: channel refused");
        // One failing reader drops the whole pass: nothing is emitted, the sample and history stay
        // as they were, and the counters do not become the baseline.
        rig.pass();
        QCOMPARE(stats.size(), 0);
        QCOMPARE(rig.current(), before);
        QCOMPARE(rig.controller->statsHistory().size(), 1);
        QCOMPARE(rig.controller->lastRxBytes(), baseRx);
        // The network reader still ran to its end with the others.
        QVERIFY(
            rig.session->commands.endsWith(StatsReaders::txBytesCommand(QStringLiteral("eth0"))));
    }

    void readersOfAPassRunTogether()
    {
        Rig rig;
        rig.connect();
        // The connect's commands are cleared so only this pass's commands are counted.
        rig.session->commands.clear();
        rig.session->hold();
        // The pass is started but not awaited, so its readers wait on the held session.
        auto pass = rig.controller->fetchStats();
        // Every reader has sent its first command before any has an answer.
        QCOMPARE(rig.session->waiting(), 6);
        QCOMPARE(QSet<QString>(rig.session->commands.cbegin(), rig.session->commands.cend()),
                 (QSet<QString>{StatsReaders::cpuCommand,
                                StatsReaders::memoryCommand,
                                StatsReaders::diskCommand,
                                StatsReaders::uptimeCommand,
                                StatsReaders::loadAverageCommand,
                                StatsReaders::interfacesCommand}));
        rig.session->release();
        awaitTask(std::move(pass));
        QCOMPARE(rig.controller->statsHistory().size(), 2);
        // Two more commands follow the first six once answers arrive.
        QCOMPARE(rig.session->commands.size(), 8);
    }

    void overlappingPassesEachAddASample()
    {
        Rig rig;
        rig.connect();
        rig.session->hold();
        auto first = rig.controller->fetchStats();
        auto second = rig.controller->fetchStats();
        // A second pass starts while the first is still waiting, so twelve commands are queued.
        QCOMPARE(rig.session->waiting(), 12);
        rig.session->release();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        // The controller does not refuse an overlapping pass, so both add a sample to the one from
        // connecting.
        QCOMPARE(rig.controller->statsHistory().size(), 3);
    }

    void autoSwitchStartsAndStopsTheTimer()
    {
        Rig rig;
        rig.controller->onReady();
        // onReady connects without being awaited, and qWaitFor spins the event loop until the
        // first sample exists.
        QVERIFY(QTest::qWaitFor([&] { return rig.controller->currentStats().has_value(); }));
        QVERIFY(rig.controller->isAutoRefreshRunning());
        // The switch starts or stops the timer at once.
        rig.controller->setAutoRefresh(false);
        QVERIFY(!rig.controller->isAutoRefreshRunning());
        rig.controller->setAutoRefresh(true);
        QVERIFY(rig.controller->isAutoRefreshRunning());
    }

    void autoRefreshOffByPreferenceStartsNoTimer()
    {
        // With auto-refresh off by preference, connecting starts no timer, but the switch can
        // still start one.
        Rig rig(json{{"auto_refresh_monitoring", false}});
        rig.controller->onReady();
        QVERIFY(QTest::qWaitFor([&] { return !rig.controller->isLoading(); }));
        QVERIFY(rig.controller->currentStats());
        QVERIFY(!rig.controller->isAutoRefreshRunning());
        rig.controller->setAutoRefresh(true);
        QVERIFY(rig.controller->isAutoRefreshRunning());
    }

    void ticksTakeSamplesAtThePreferredInterval()
    {
        // With a 1 s interval, two timer ticks after the first sample make three samples. The
        // second wait allows 10 s instead of qWaitFor's default 5 s.
        Rig rig(json{{"monitoring_refresh_interval", 1}});
        rig.controller->onReady();
        QVERIFY(QTest::qWaitFor([&] { return rig.controller->statsHistory().size() == 1; }));
        QVERIFY(QTest::qWaitFor([&] { return rig.controller->statsHistory().size() == 3; }, 10000));
        rig.controller->setAutoRefresh(false);
        QVERIFY(!rig.controller->isAutoRefreshRunning());
    }

    void closingStopsTheTimerAndDisconnects()
    {
        Rig rig;
        rig.controller->onReady();
        QVERIFY(QTest::qWaitFor([&] { return rig.controller->isAutoRefreshRunning(); }));
        // Closing stops the timer and ends the session once.
        rig.controller->onClose();
        QVERIFY(!rig.controller->isAutoRefreshRunning());
        QCOMPARE(rig.session->disconnects, 1);
        // The page is gone; its switch no longer starts anything.
        rig.controller->setAutoRefresh(false);
        rig.controller->setAutoRefresh(true);
        QVERIFY(!rig.controller->isAutoRefreshRunning());
    }

    void passRunningAtCloseEndsWithItsLogLine()
    {
        Rig rig;
        rig.connect();
        rig.session->hold();
        auto pass = rig.controller->fetchStats();
        // Closing while the pass waits makes its held commands fail with "Not connected", and both
        // readers log it.
        rig.controller->onClose();
        QTest::ignoreMessage(QtWarningMsg, "Error fetching stats: Exception: Not connected");
        QTest::ignoreMessage(QtWarningMsg, "Network stats error: Exception: Not connected");
        rig.session->release();
        awaitTask(std::move(pass));
        // A pass that fails this way adds no sample.
        QCOMPARE(rig.controller->statsHistory().size(), 1);
    }

    void passOutlivesItsController()
    {
        Rig rig;
        rig.connect();
        rig.session->hold();
        auto pass = rig.controller->fetchStats();
        rig.controller->onClose();
        // The controller is destroyed while its pass still waits on the session.
        rig.controller.reset();
        QTest::ignoreMessage(QtWarningMsg, "Error fetching stats: Exception: Not connected");
        QTest::ignoreMessage(QtWarningMsg, "Network stats error: Exception: Not connected");
        rig.session->release();
        // The pass still finishes and logs both warnings after its controller is gone.
        awaitTask(std::move(pass));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestMonitoringController)
#include "tst_monitoring_controller.moc"
