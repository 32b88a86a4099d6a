// Renders the monitoring page to PNG files in both themes, narrow and wide, in each of its
// states: monitoring_preview <output folder>.
#include "core/app/route_names.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/stats_readers.h"
#include "core/records/storage_service.h"
#include "core/ssh/reconnect_schedule.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/canned_session.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "ui/monitoring/monitoring_screen.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace corvane;
using core::StatsReaders;

namespace {

struct Scene
{
    Scene()
    {
        store
            = test::awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("s.json"))));
        storage = std::make_unique<core::StorageService>(*store, dir.path());
        navigator.toNamed(core::routes::monitoring, QStringLiteral("srv-1"));
        session->answerLikeAServer();
        controller = std::make_unique<core::MonitoringController>(
            navigator, toaster, *storage, QStringLiteral("srv-1"), session, clock);
        controller->onInit();
    }

    // A few minutes of history with figures that move.
    void fillHistory(int samples)
    {
        test::awaitTask(controller->connectAndFetchStats());
        controller->stopAutoRefresh();
        for (int i = 1; i < samples; ++i) {
            clock->advance(5000);
            const double cpu = 38 + 22 * std::sin(i / 3.0) + (i % 4) * 3;
            const double memory = 61 + i * 0.3;
            session->reply(StatsReaders::cpuCommand, QString::number(cpu));
            session->reply(StatsReaders::memoryCommand, QString::number(memory));
            session->reply(StatsReaders::diskCommand, QStringLiteral("83"));
            session->setCounters(5000000 + i * 6.5 * 1024 * 1024, 2000000 + i * 180 * 1024);
            test::awaitTask(controller->fetchStats());
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    std::unique_ptr<core::StorageService> storage;
    test::RecordingNavigator navigator;
    test::RecordingToaster toaster;
    std::shared_ptr<test::CannedSession> session = std::make_shared<test::CannedSession>();
    std::shared_ptr<test::ManualClock> clock
        = std::make_shared<test::ManualClock>(QDateTime::currentDateTime().addSecs(-150));
    std::unique_ptr<core::MonitoringController> controller;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/monitoring");
    QDir().mkpath(folder);
    ui::ThemeApplier applier(app);

    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("narrow599"), QSize(599, 2000)},
                                             {QStringLiteral("phone400"), QSize(400, 1900)},
                                             {QStringLiteral("wide1000"), QSize(1000, 1250)},
                                             {QStringLiteral("wide600"), QSize(600, 1300)}};
    for (const bool dark : {false, true}) {
        applier.apply(dark ? core::ThemeController::ThemeMode::dark
                           : core::ThemeController::ThemeMode::light);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[label, size] : sizes) {
            for (const QString &state : {QStringLiteral("connecting"),
                                         QStringLiteral("failed"),
                                         QStringLiteral("loaded"),
                                         QStringLiteral("first"),
                                         QStringLiteral("lost"),
                                         QStringLiteral("stopped"),
                                         QStringLiteral("refused")}) {
                Scene scene;
                if (state == QLatin1String("failed")) {
                    scene.session->connectFailure = QStringLiteral("Failed to connect: refused");
                    test::awaitTask(scene.controller->connectAndFetchStats());
                } else if (state == QLatin1String("loaded")) {
                    scene.fillHistory(30);
                } else if (state == QLatin1String("first")) {
                    scene.fillHistory(1);
                } else {
                    // The countdown stands still at its third wait.
                    scene.fillHistory(30);
                    auto &reconnector = scene.controller->reconnector();
                    if (state == QLatin1String("refused")) {
                        scene.session->refuseLogin = true;
                        reconnector.setSecondLength(std::chrono::milliseconds(1));
                        scene.session->dropConnection();
                        static_cast<void>(QTest::qWaitFor([&] {
                            return reconnector.state() == core::SessionReconnector::State::failed;
                        }));
                    } else {
                        reconnector.setSecondLength(std::chrono::hours(1));
                        reconnector.setSchedule(core::ReconnectSchedule(std::chrono::seconds(4)));
                        scene.session->dropConnection();
                        if (state == QLatin1String("stopped"))
                            reconnector.stop();
                    }
                }
                ui::MonitoringScreen screen(*scene.controller, scene.navigator);
                const QSize shown
                    = state == QLatin1String("connecting") || state == QLatin1String("failed")
                          ? QSize(size.width(), 700)
                      : state == QLatin1String("loaded") || state == QLatin1String("first")
                          ? size
                          : QSize(size.width(), 900);
                screen.resize(shown);
                screen.show();
                static_cast<void>(QTest::qWaitForWindowExposed(&screen));
                QTest::qWait(300); // let the charts' animation finish
                const QString file
                    = QStringLiteral("%1/%2-%3-%4.png").arg(folder, theme, label, state);
                screen.grab().save(file);
            }
        }
    }
    return 0;
}
