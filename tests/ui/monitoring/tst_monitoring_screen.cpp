// The monitoring page offscreen over a canned session: its three states, the narrow and wide
// layouts, status colours, rate and time texts, the trend charts, the refresh controls and the
// banner of a lost connection.
#include "core/app/route_names.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/stats_readers.h"
#include "core/records/storage_service.h"
#include "core/storage/preference_store.h"
#include "support/accessible_action.h"
#include "support/await_task.h"
#include "support/canned_session.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/monitoring/load_average_card.h"
#include "ui/monitoring/meter_bar.h"
#include "ui/monitoring/metric_card.h"
#include "ui/monitoring/monitoring_format.h"
#include "ui/monitoring/monitoring_screen.h"
#include "ui/monitoring/network_card.h"
#include "ui/monitoring/pull_to_refresh.h"
#include "ui/monitoring/stat_row.h"
#include "ui/monitoring/trend_chart.h"
#include "ui/monitoring/trend_chart_view.h"
#include "ui/monitoring/uptime_card.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/reconnect_banner.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

using corvane::core::MonitoringController;
using corvane::core::StatsReaders;
using corvane::ui::MonitoringScreen;
using Mode = corvane::core::ThemeController::ThemeMode;

namespace corvane::test {

namespace {

constexpr double MiB = 1024.0 * 1024.0;

// The ThemeApplier needs the running application as a QApplication. The cast result is used
// without a check, so this assumes the test entry point created a QApplication, which the widgets
// here need anyway.
QApplication &application()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

// How many pixels of the image are close to the colour.
int pixelsNear(const QImage &image, const QColor &colour)
{
    // Counts matching pixels over the whole image. This is fine for the small label and card grabs
    // the tests pass in.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel matches only when each of red, green and blue is within 23 of the target,
            // and alpha is ignored. For example, (123, 77, 100) matches (100, 100, 100), but (124,
            // 100, 100) does not.
            if (qAbs(pixel.red() - colour.red()) < 24 && qAbs(pixel.green() - colour.green()) < 24
                && qAbs(pixel.blue() - colour.blue()) < 24)
                ++count;
        }
    return count;
}

// The page over a controller whose session answers like a healthy server. The controller's
// clock is the real one unless a test moves it.
struct Page
{
    // The steps run in dependency order. The store opens first because StorageService takes it by
    // reference, and the session is told how to answer before the controller that shares it
    // exists. The screen is built last, over an initialised controller.
    Page()
    {
        // awaitTask blocks until the store has opened. The file lives in this Page's temporary
        // directory, so every test starts from empty preferences.
        store = awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        storage = std::make_unique<core::StorageService>(*store, dir.path());
        // Puts the navigator on the monitoring route with the same server id the controller is
        // given below, so navigation checks start from that page.
        navigator.toNamed(core::routes::monitoring, QStringLiteral("srv-1"));
        session->answerLikeAServer();
        controller = std::make_unique<MonitoringController>(
            navigator, toaster, *storage, QStringLiteral("srv-1"), session, clock);
        // Only onInit runs here, so nothing is fetched yet. The screen therefore starts in the
        // connecting state, and each test calls connect() when it wants figures.
        controller->onInit();
        screen = std::make_unique<MonitoringScreen>(*controller, navigator);
    }

    // The default width of 900 is at least 600, so pages shown without arguments use the wide
    // layout.
    void show(int width = 900, int height = 1400)
    {
        screen->resize(width, height);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Runs the controller's connect-and-fetch pass to completion. Afterwards the history holds
    // exactly one sample, as the lost-connection test asserts.
    void connect() { awaitTask(controller->connectAndFetchStats()); }

    // Searches all descendants of the screen by objectName. It yields null when no child has that
    // name or the child is not a T.
    template<class T>
    T *find(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }

    // Maps the widget's origin into screen coordinates, so cards inside different containers can
    // be compared by position.
    QPoint topLeftOf(const QWidget *widget) const { return widget->mapTo(screen.get(), QPoint()); }

    // Members are destroyed in reverse order. The screen goes first, before the controller it was
    // built over, and the temporary directory goes last, after the store and storage that use it.
    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    std::unique_ptr<core::StorageService> storage;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    // The controller receives copies of these shared pointers. The test keeps its own handles so
    // it can steer replies, hold passes and move time after the controller exists.
    std::shared_ptr<CannedSession> session = std::make_shared<CannedSession>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<MonitoringController> controller;
    std::unique_ptr<MonitoringScreen> screen;
};

} // namespace

// Qt Test runs each private slot as a test, with initTestCase once before all tests and init
// before each one. Every test builds its own Page, so no controller or session carries over.
class TestMonitoringScreen final : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run, so the theme can be switched per test without recreating the
    // applier.
    std::unique_ptr<ui::ThemeApplier> m_applier;

private Q_SLOTS:
    void initTestCase() { m_applier = std::make_unique<ui::ThemeApplier>(application()); }
    // Resets to light before every test, because statusColours rows and
    // themeSwitchRecoloursAnOpenPage leave the dark theme applied.
    void init() { m_applier->apply(Mode::light); }

    void connectingThenLoaded()
    {
        Page page;
        page.show();
        // Nothing has been fetched yet, so the page shows its connecting state with a visible
        // waiting text.
        QCOMPARE(page.screen->state(), MonitoringScreen::State::connecting);
        const auto texts = page.find<QWidget>("connectingPage")->findChildren<QLabel *>();
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](const QLabel *label) {
            return label->text() == QStringLiteral("Connecting to server...") && label->isVisible();
        }));

        page.connect();
        QCOMPARE(page.screen->state(), MonitoringScreen::State::loaded);
        // These texts come from the canned server answers and use one decimal and a percent sign.
        // Memory's longer raw value, used in chartsFollowTheHistory, is shortened here to "43.2%".
        QCOMPARE(page.find<ui::MetricCard>("cpuCard")->valueText(), QStringLiteral("12.5%"));
        QCOMPARE(page.find<ui::MetricCard>("memoryCard")->valueText(), QStringLiteral("43.2%"));
        QCOMPARE(page.find<ui::MetricCard>("diskCard")->valueText(), QStringLiteral("71.0%"));
        const auto *load = page.find<ui::LoadAverageCard>("loadAverageCard");
        QCOMPARE(load->row(0)->label(), QStringLiteral("1 min"));
        QCOMPARE(load->row(0)->value(), QStringLiteral("0.52"));
        QCOMPARE(load->row(1)->value(), QStringLiteral("0.58"));
        QCOMPARE(load->row(2)->label(), QStringLiteral("15 min"));
        QCOMPARE(load->row(2)->value(), QStringLiteral("0.59"));
        QCOMPARE(page.find<ui::UptimeCard>("uptimeCard")->uptime(),
                 QStringLiteral("2 days, 3 hours, 4 minutes"));

        // A later pass that is still running leaves the cards on screen.
        page.session->hold();
        // The task is kept but not awaited, so the pass stays pending while the state is checked.
        // Releasing the session and then awaiting ensures the pass ends before the Page is
        // destroyed.
        auto pass = page.controller->fetchStats();
        QCOMPARE(page.screen->state(), MonitoringScreen::State::loaded);
        page.session->release();
        awaitTask(std::move(pass));
    }

    void failedConnectionStaysFailed()
    {
        Page page;
        // Set before connect() so the very first connection attempt fails.
        page.session->connectFailure = QStringLiteral("Failed to connect: Connection refused");
        page.show();
        page.connect();
        QCOMPARE(page.screen->state(), MonitoringScreen::State::failed);
        QStringList texts;
        for (const QLabel *label : page.find<QWidget>("failedPage")->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("Failed to load stats"),
                              QStringLiteral("Check connection and try again")}));
        QVERIFY(!page.find<QLabel>("failedIcon")->pixmap().isNull());

        // Neither the refresh button nor a 300-pixel pull on the failed body may start anything.
        // The empty command list shows that no command ever reached the session.
        QTest::mouseClick(page.find<QToolButton>("refreshButton"), Qt::LeftButton);
        QWidget *body = page.find<QWidget>("failedPage");
        QTest::mousePress(body, Qt::LeftButton, {}, QPoint(200, 100));
        QTest::mouseMove(body, QPoint(200, 400));
        QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(200, 400));
        QCOMPARE(page.screen->state(), MonitoringScreen::State::failed);
        QVERIFY(page.session->commands.isEmpty());
    }

    // The boundary sits at 600: 599 is narrow and 600 is wide. The phone and desktop rows check
    // widths well inside each range.
    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("599 is narrow") << 599 << true;
        QTest::newRow("600 is wide") << 600 << false;
        QTest::newRow("phone") << 380 << true;
        QTest::newRow("desktop") << 1200 << false;
    }

    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        Page page;
        // Connecting before showing means the layout is measured on the loaded page, not the
        // connecting one.
        page.connect();
        page.show(width, 1600);
        QCOMPARE(page.screen->isNarrow(), narrow);
        const auto *cpu = page.find<QWidget>("cpuCard");
        const auto *memory = page.find<QWidget>("memoryCard");
        const auto *disk = page.find<QWidget>("diskCard");
        const auto *load = page.find<QWidget>("loadAverageCard");
        const auto *uptime = page.find<QWidget>("uptimeCard");
        const auto *network = page.find<QWidget>("networkCard");
        // The outer margin depends on the layout: 12 when narrow and 16 when wide. The CPU card
        // sits exactly one margin in from the left and below the top of the loaded page.
        const int margin = narrow ? 12 : 16;
        const int listTop = page.topLeftOf(page.find<QWidget>("loadedPage")).y();
        QCOMPARE(page.topLeftOf(cpu), QPoint(margin, listTop + margin));
        QCOMPARE(page.topLeftOf(memory).y(), page.topLeftOf(cpu).y());
        // Equal shares, give or take the pixel a layout hands to one of them.
        QVERIFY(qAbs(memory->width() - cpu->width()) <= 1);
        QCOMPARE(page.topLeftOf(load).y(), page.topLeftOf(uptime).y());
        QVERIFY(qAbs(load->width() - uptime->width()) <= 1);
        if (narrow) {
            // Two columns 12 apart; Disk alone at the start of the second row.
            QCOMPARE(page.topLeftOf(memory).x() - (page.topLeftOf(cpu).x() + cpu->width()), 12);
            QCOMPARE(page.topLeftOf(disk).x(), page.topLeftOf(cpu).x());
            QCOMPARE(page.topLeftOf(disk).y(), page.topLeftOf(cpu).y() + cpu->height() + 12);
            QVERIFY(qAbs(disk->width() - cpu->width()) <= 1);
            // The narrow cards keep a width-to-height ratio of about 1.1. A card 172 wide passes
            // only at 156 or 157 high, because 172 / 1.1 is about 156.4.
            QVERIFY(qAbs(cpu->width() / 1.1 - cpu->height()) <= 1);
            // The load and uptime pair is 10 apart in the narrow layout and 12 apart in the wide
            // one, unlike the metric cards' 12 and 16.
            QCOMPARE(page.topLeftOf(uptime).x() - (page.topLeftOf(load).x() + load->width()), 10);
            // The network card alone, full width, below the pair.
            QVERIFY(page.topLeftOf(network).y() > page.topLeftOf(load).y() + load->height());
            QCOMPARE(page.topLeftOf(network).x(), margin);
            QCOMPARE(network->width(), width - 2 * margin);
        } else {
            // In the wide layout all three metric cards share one row 16 apart, and the network
            // card joins the load and uptime row as a third equal column.
            QCOMPARE(page.topLeftOf(disk).y(), page.topLeftOf(cpu).y());
            QCOMPARE(page.topLeftOf(memory).x() - (page.topLeftOf(cpu).x() + cpu->width()), 16);
            QCOMPARE(page.topLeftOf(disk).x() - (page.topLeftOf(memory).x() + memory->width()), 16);
            QVERIFY(qAbs(disk->width() - cpu->width()) <= 1);
            QCOMPARE(page.topLeftOf(uptime).x() - (page.topLeftOf(load).x() + load->width()), 12);
            QCOMPARE(page.topLeftOf(network).y(), page.topLeftOf(load).y());
            QCOMPARE(page.topLeftOf(network).x() - (page.topLeftOf(uptime).x() + uptime->width()),
                     16);
            QVERIFY(qAbs(network->width() - load->width()) <= 1);
        }
    }

    void resizingSwitchesTheLayoutBothWays()
    {
        Page page;
        page.connect();
        // The page is shown wide first, so the first resize must switch it to narrow.
        page.show(800, 1400);
        QVERIFY(!page.screen->isNarrow());
        page.screen->resize(599, 1400);
        // isNarrow flips as soon as resize returns. Card positions wait for the deferred layout
        // pass, hence QTRY for the geometry checks.
        QVERIFY(page.screen->isNarrow());
        QTRY_VERIFY(page.topLeftOf(page.find<QWidget>("diskCard")).y()
                    > page.topLeftOf(page.find<QWidget>("cpuCard")).y());
        page.screen->resize(600, 1400);
        QVERIFY(!page.screen->isNarrow());
        QTRY_COMPARE(page.topLeftOf(page.find<QWidget>("diskCard")).y(),
                     page.topLeftOf(page.find<QWidget>("cpuCard")).y());
    }

    // The thresholds covered are: below 50 is success, 50 up to below 75 is warning, and 75 and
    // above is error. Each value is checked under both themes.
    void statusColours_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The mode is stored as an int and converted back with Mode(mode) in the test.
        QTest::addColumn<QString>("status"); // success, warning or error of the theme
        for (const Mode mode : {Mode::light, Mode::dark}) {
            const char *theme = mode == Mode::dark ? "dark" : "light";
            const auto row
                = [&](const char *name, double value, const char *text, const char *status) {
                      QTest::addRow("%s %s", theme, name)
                          << int(mode) << value << QString::fromLatin1(text)
                          << QString::fromLatin1(status);
                  };
            row("49.9 green", 49.9, "49.9%", "success");
            row("50 orange", 50, "50.0%", "warning");
            row("74.9 orange", 74.9, "74.9%", "warning");
            row("75 red", 75, "75.0%", "error");
            row("0 green", 0, "0.0%", "success");
            row("100 red", 100, "100.0%", "error");
        }
    }

    void statusColours()
    {
        QFETCH(int, mode);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, status);
        // The theme is applied before the Page exists, so the card is built under it rather than
        // recoloured.
        m_applier->apply(Mode(mode));
        const ui::ThemeColors colors = ui::ThemeColors::forMode(Mode(mode) == Mode::dark);
        const QColor expected = status == QLatin1String("success")   ? colors.success
                                : status == QLatin1String("warning") ? colors.warning
                                                                     : colors.error;
        Page page;
        // Replaces the canned CPU answer with the bare number text. For example, 74.9 gives a card
        // reading "74.9%" and a bar fraction of 0.749.
        page.session->reply(StatsReaders::cpuCommand, QString::number(value));
        page.connect();
        page.show();
        auto *card = page.find<ui::MetricCard>("cpuCard");
        QCOMPARE(card->valueText(), text);
        QCOMPARE(card->valueColor(), expected);
        QCOMPARE(card->bar()->color(), expected);
        QCOMPARE(card->bar()->fraction(), value / 100.0);
        // Drawn in that colour, not only remembered.
        QVERIFY(
            pixelsNear(card->findChild<QLabel *>(QStringLiteral("metricValue"))->grab().toImage(),
                       expected)
            > 20);
    }

    // Once the page is open, applying dark must restyle the metric card, its bar, the chart series
    // and axis labels, and the auto label. This needs no new fetch.
    void themeSwitchRecoloursAnOpenPage()
    {
        Page page;
        page.connect();
        page.show();
        auto *cpu = page.find<ui::MetricCard>("cpuCard");
        auto *memoryTrend = page.find<ui::TrendChart>("memoryTrend")->view();
        const ui::ThemeColors light = ui::ThemeColors::light();
        const ui::ThemeColors dark = ui::ThemeColors::darkTheme();
        // The canned CPU of 12.5 and memory of 43.2 are both below 50, so both start in the
        // success colour.
        QCOMPARE(cpu->valueColor(), light.success);
        QCOMPARE(memoryTrend->seriesColor(), light.success);

        m_applier->apply(Mode::dark);
        // QTRY allows the recolouring to arrive through the event loop. Once the card has changed,
        // the remaining parts are checked directly.
        QTRY_COMPARE(cpu->valueColor(), dark.success);
        QCOMPARE(cpu->bar()->color(), dark.success);
        QCOMPARE(memoryTrend->seriesColor(), dark.success);
        QCOMPARE(memoryTrend->valueAxis()->labelsColor(), dark.muted);
        // The auto label is drawn in the primary colour while auto refresh is on (see
        // autoSwitchDrivesTheTimer), so it must now show the dark theme's primary.
        QVERIFY(pixelsNear(page.find<QLabel>("autoLabel")->grab().toImage(), dark.primary) > 10);
    }

    // The rate is given in MB per second. Values of 1 and above keep MB with one decimal. Smaller
    // values become KB by multiplying by 1024: 0.1 gives 102.4, while 0.05 gives 51.2, shown
    // without its decimal. An unknown rate shows a dash.
    void rateTexts_data()
    {
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0") << std::optional(1.0) << "1.0 MB/s";
        QTest::newRow("12.34") << std::optional(12.34) << "12.3 MB/s";
        QTest::newRow("0.5") << std::optional(0.5) << "512.0 KB/s";
        QTest::newRow("0.1") << std::optional(0.1) << "102.4 KB/s";
        QTest::newRow("0.05") << std::optional(0.05) << "51 KB/s";
        QTest::newRow("0") << std::optional(0.0) << "0 KB/s";
        QTest::newRow("unknown") << std::optional<double>() << "—";
    }

    void rateTexts()
    {
        QFETCH(std::optional<double>, rate);
        QFETCH(QString, text);
        QCOMPARE(ui::MonitoringFormat::rate(rate), text);
    }

    // The first sample has no rate: the counters are totals, not traffic per second.
    void networkCardShowsADashUntilARateIsKnown()
    {
        Page page;
        page.connect();
        page.show();
        const auto *network = page.find<ui::NetworkCard>("networkCard");
        QCOMPARE(network->downloadRow()->label(), QStringLiteral("Download"));
        QCOMPARE(network->downloadRow()->value(), QStringLiteral("—"));
        QCOMPARE(network->uploadRow()->value(), QStringLiteral("—"));

        // Five seconds pass before the second sample. Download rises by 10 MiB, which is 2 MiB per
        // second, shown as "2.0 MB/s". Upload rises by half a MiB, which is 0.1 MiB per second, or
        // 102.4 KB. These texts hold only if the first sample's totals were 5000000 and 2000000.
        page.clock->advance(5000);
        page.session->setCounters(5000000 + 10 * MiB, 2000000 + MiB / 2);
        awaitTask(page.controller->fetchStats());
        QCOMPARE(network->downloadRow()->value(), QStringLiteral("2.0 MB/s"));
        QCOMPARE(network->uploadRow()->value(), QStringLiteral("102.4 KB/s"));
    }

    // Up to 59 seconds reads "Just now", and from 60 seconds to 59:59 minutes the age is shown in
    // whole minutes. At 61 minutes and beyond, the sample's own time of day is shown, with no date
    // even a day later.
    void lastUpdatedTexts_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("fresh") << qint64(0) << "Just now";
        QTest::newRow("59 seconds") << qint64(59) << "Just now";
        QTest::newRow("a minute") << qint64(60) << "1 min ago";
        QTest::newRow("59 minutes 59") << qint64(59 * 60 + 59) << "59 min ago";
        QTest::newRow("61 minutes") << qint64(61 * 60) << "09:05:03";
        QTest::newRow("a day") << qint64(24 * 60 * 60) << "09:05:03";
    }

    void lastUpdatedTexts()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(QString, text);
        // Any fixed timestamp would do. Only the age between the sample and now drives the text.
        const QDateTime sample(QDate(2024, 3, 1), QTime(9, 5, 3));
        QCOMPARE(ui::MonitoringFormat::lastUpdated(sample, sample.addSecs(ageSeconds)), text);
    }

    void lastUpdatedLineOnThePage()
    {
        Page page;
        page.connect();
        page.show();
        auto *line = page.find<QLabel>("lastUpdated");
        QCOMPARE(line->text(), QStringLiteral("Last updated: Just now"));
        // The line ages with the clock, whenever the page is drawn again.
        const QDateTime old = page.clock->now();
        // Two hours is past the minutes range, so the line must switch to the sample's clock time.
        page.clock->advance(2 * 60 * 60 * 1000);
        // Changing the auto setting makes the page redraw without taking a new sample, so the line
        // keeps the old timestamp and only its age changes.
        page.controller->setAutoRefresh(false);
        QCOMPARE(line->text(),
                 QStringLiteral("Last updated: ")
                     + old.time().toString(QStringLiteral("HH:mm:ss")));
    }

    void chartsFollowTheHistory()
    {
        Page page;
        page.show();
        for (const char *name : {"cpuTrend", "memoryTrend", "diskTrend"}) {
            const auto *chart = page.find<ui::TrendChart>(name);
            // With an empty history, none of the three trends shows a chart.
            QVERIFY(!chart->showsChart());
        }
        page.connect();
        const auto *cpu = page.find<ui::TrendChart>("cpuTrend");
        QCOMPARE(cpu->title(), QStringLiteral("CPU Usage Trend"));
        QCOMPARE(page.find<ui::TrendChart>("memoryTrend")->title(),
                 QStringLiteral("Memory Usage Trend"));
        QCOMPARE(page.find<ui::TrendChart>("diskTrend")->title(),
                 QStringLiteral("Disk Usage Trend"));
        // One sample: a single visible point at x 0.
        QVERIFY(cpu->showsChart());
        // The x value is the sample's index in the history and y is the percent. A lone sample is
        // drawn as a visible dot, since a line needs two points.
        QCOMPARE(cpu->view()->line()->points(), (QList<QPointF>{QPointF(0, 12.5)}));
        QVERIFY(cpu->view()->line()->pointsVisible());

        page.session->reply(StatsReaders::cpuCommand, QStringLiteral("30"));
        awaitTask(page.controller->fetchStats());
        // Only the CPU answer changed, so the memory and disk histories repeat their first values.
        // Point markers are hidden once there are two samples.
        QCOMPARE(cpu->view()->values(), (QList<double>{12.5, 30}));
        QCOMPARE(page.find<ui::TrendChart>("memoryTrend")->view()->values(),
                 (QList<double>{43.2109, 43.2109}));
        QCOMPARE(page.find<ui::TrendChart>("diskTrend")->view()->values(), (QList<double>{71, 71}));
        QVERIFY(!cpu->view()->line()->pointsVisible());
        const ui::ThemeColors colors = ui::ThemeColors::light();
        // Memory (43.2) is below 50 and disk (71) is between 50 and 75, so their series take
        // success and warning.
        QCOMPARE(page.find<ui::TrendChart>("memoryTrend")->view()->seriesColor(), colors.success);
        QCOMPARE(page.find<ui::TrendChart>("diskTrend")->view()->seriesColor(), colors.warning);
    }

    void touchingTheChartShowsTheValue()
    {
        Page page;
        page.connect();
        // Together with the sample from connect, the CPU history becomes 12.5, 20.25 and 80 at x
        // 0, 1 and 2.
        for (const char *cpu : {"20.25", "80"}) {
            page.session->reply(StatsReaders::cpuCommand, QString::fromLatin1(cpu));
            awaitTask(page.controller->fetchStats());
        }
        page.show();
        auto *view = page.find<ui::TrendChart>("cpuTrend")->view();
        // The plot area has no size until the shown chart has been laid out, and mapToPosition
        // needs that size.
        QTRY_VERIFY(view->chart()->plotArea().width() > 0);
        const QPointF point = view->chart()->mapToPosition(QPointF(1, 20.25));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, point.toPoint());
        QVERIFY(view->tooltip()->isVisible());
        // The tooltip uses one decimal, so 20.25 shows as "20.3%".
        QCOMPARE(view->tooltip()->text(), QStringLiteral("20.3%"));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point.toPoint());
        // The move is sent after the release with no button held, so the tooltip must also follow
        // the pointer and show the third sample.
        QTest::mouseMove(view->viewport(), view->chart()->mapToPosition(QPointF(2, 80)).toPoint());
        QTRY_COMPARE(view->tooltip()->text(), QStringLiteral("80.0%"));
    }

    void autoSwitchDrivesTheTimer()
    {
        Page page;
        // onReady starts the auto refresh timer, which may happen through the event loop, hence
        // QTRY.
        page.controller->onReady();
        QTRY_VERIFY(page.controller->isAutoRefreshRunning());
        page.show();
        auto *toggle = page.find<ui::ToggleSwitch>("autoSwitch");
        auto *label = page.find<QLabel>("autoLabel");
        const ui::ThemeColors colors = ui::ThemeColors::light();
        QVERIFY(toggle->isChecked());
        QVERIFY(pixelsNear(label->grab().toImage(), colors.primary) > 10);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!page.controller->autoRefresh());
        QVERIFY(!page.controller->isAutoRefreshRunning());
        // When off, the label is drawn in the muted colour with no primary pixels left. On and off
        // are thus told apart by colour alone.
        QVERIFY(pixelsNear(label->grab().toImage(), colors.muted) > 10);
        QCOMPARE(pixelsNear(label->grab().toImage(), colors.primary), 0);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(page.controller->autoRefresh());
        QVERIFY(page.controller->isAutoRefreshRunning());
        // The switch's own toggle action, as assistive technology uses it, does the same.
        QVERIFY(accessibleToggle(toggle));
        QVERIFY(!page.controller->autoRefresh());
        QVERIFY(!page.controller->isAutoRefreshRunning());
        QVERIFY(accessibleToggle(toggle));
        QVERIFY(page.controller->autoRefresh());
        QVERIFY(page.controller->isAutoRefreshRunning());
        // The switch mirrors the controller when it changes elsewhere.
        page.controller->setAutoRefresh(false);
        QVERIFY(!toggle->isChecked());
    }

    void refreshButtonRunsAPass()
    {
        Page page;
        page.connect();
        page.show();
        auto *refresh = page.find<QToolButton>("refreshButton");
        QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        // The click starts a pass without waiting for it, so the history grows from one sample to
        // two once the pass ends.
        QTRY_COMPARE(page.controller->statsHistory().size(), 2);
    }

    void pullingDownRefreshesUntilThePassEnds()
    {
        Page page;
        page.connect();
        page.show();
        auto *card = page.find<QWidget>("memoryCard");
        auto &pull = page.screen->pullToRefresh();
        // The session is held so the triggered pass stays open and the indicator can be checked
        // mid-refresh.
        page.session->hold();
        const QPoint from(card->width() / 2, 20);
        QTest::mousePress(card, Qt::LeftButton, {}, from);
        // Ten moves of 20 pixels pull 200 pixels down, far enough to arm the refresh. The 40-pixel
        // pull in shortPullDoesNothing is not.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(card, from + QPoint(0, step * 20));
        QVERIFY(pull.indicator()->isVisible());
        QTest::mouseRelease(card, Qt::LeftButton, {}, from + QPoint(0, 200));
        QVERIFY(pull.isRefreshing());
        // The pass has already sent its commands, and six now sit in the held session.
        QCOMPARE(page.session->waiting(), 6);
        // Still there while the pass runs.
        QTest::qWait(50);
        QVERIFY(pull.indicator()->isVisible());
        page.session->release();
        QTRY_VERIFY(!pull.isRefreshing());
        QVERIFY(!pull.indicator()->isVisible());
        QCOMPARE(page.controller->statsHistory().size(), 2);
    }

    void shortPullDoesNothing()
    {
        Page page;
        page.connect();
        page.show();
        auto *card = page.find<QWidget>("cpuCard");
        // The count is taken after connect, so only commands caused by the short pull would change
        // it.
        const int commands = int(page.session->commands.size());
        // A 40-pixel pull stays below the refresh distance, so the indicator never stays up and
        // nothing is sent.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(card, QPoint(20, 60));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, 60));
        QVERIFY(!page.screen->pullToRefresh().isRefreshing());
        QVERIFY(!page.screen->pullToRefresh().indicator()->isVisible());
        QCOMPARE(page.session->commands.size(), commands);
    }

    void wheelingUpAtTheTopRefreshes()
    {
        Page page;
        page.connect();
        // The 500-pixel height is used so the scroll area can be tested at its top, where the bar
        // reads 0.
        page.show(900, 500);
        auto *area = page.find<QScrollArea>("loadedPage");
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        const QPointF at(100, 100);
        for (int notch = 0; notch < 3; ++notch) {
            // Each event carries an angle delta of +120 on y, one wheel notch scrolling up. It is
            // sent straight to the viewport, so it is handled before sendEvent returns.
            QWheelEvent wheel(at,
                              area->viewport()->mapToGlobal(at),
                              QPoint(),
                              QPoint(0, 120),
                              Qt::NoButton,
                              Qt::NoModifier,
                              Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(area->viewport(), &wheel);
        }
        QTRY_COMPARE(page.controller->statsHistory().size(), 2);
        // Once the extra sample has arrived, the pull state must also end.
        QTRY_VERIFY(!page.screen->pullToRefresh().isRefreshing());
    }

    void everyButtonHasAName()
    {
        Page page;
        page.show();
        // Both the connecting page and the loaded page are checked, since they show different
        // buttons.
        QCOMPARE(unnamedButtons(*page.screen), QStringList());
        page.connect();
        QCOMPARE(unnamedButtons(*page.screen), QStringList());
    }

    // A drop shows the banner over the last figures at once; its actions stop and restart the
    // way back, and sampling resumes once the session is up again.
    void lostConnectionShowsTheBannerAndItsActions()
    {
        Page page;
        // Stretches the reconnector's second to an hour, so the "1 s" countdown cannot run out and
        // start an attempt while the test drives the banner by hand.
        page.controller->reconnector().setSecondLength(std::chrono::hours(1));
        page.show();
        page.connect();
        ui::ReconnectBanner *banner = page.screen->reconnectBanner();
        QVERIFY(!banner->isVisible());
        QCOMPARE(page.controller->statsHistory().size(), 1);

        page.session->dropConnection(QStringLiteral("The connection to the server was lost"));
        // The banner appears synchronously with the drop, and the page stays loaded, so the last
        // figures remain under the banner.
        QVERIFY(banner->isVisible());
        QCOMPARE(page.screen->state(), MonitoringScreen::State::loaded);
        QCOMPARE(banner->headline(), QStringLiteral("Connection lost"));
        QCOMPARE(banner->status(), QStringLiteral("Reconnecting in 1 s…"));
        QCOMPARE(banner->detail(), QStringLiteral("The connection to the server was lost"));
        QVERIFY(banner->reconnectNowButton()->isVisible());
        QVERIFY(banner->stopButton()->isVisible());
        QCOMPARE(unnamedButtons(*page.screen), QStringList());
        QCOMPARE(banner->stopButton()->accessibleName(), QStringLiteral("Stop reconnecting"));
        // Auto refresh stops while the connection is down.
        QVERIFY(!page.controller->isAutoRefreshRunning());

        QTest::mouseClick(banner->stopButton(), Qt::LeftButton);
        QCOMPARE(banner->headline(), QStringLiteral("Disconnected"));
        QVERIFY(banner->reconnectNowButton()->isVisible());
        QVERIFY(!banner->stopButton()->isVisible());
        // Stopping closes the session once and leaves only the reconnect-now action.
        QCOMPARE(page.session->disconnects, 1);

        QTest::mouseClick(banner->reconnectNowButton(), Qt::LeftButton);
        QTRY_VERIFY(!banner->isVisible());
        QVERIFY(page.controller->isConnected());
        // A manual reconnect fetches a fresh sample, which is the second in the history, and
        // restarts auto refresh.
        QCOMPARE(page.controller->statsHistory().size(), 2);
        QVERIFY(page.controller->isAutoRefreshRunning());
    }

    void refusedReconnectIsShownWithoutStop()
    {
        Page page;
        // A second of 5 ms makes the automatic attempt start almost at once, so QTRY can wait for
        // its failure.
        page.controller->reconnector().setSecondLength(std::chrono::milliseconds(5));
        page.show();
        page.connect();
        // Set after the first connect, so only the reconnect's login is refused.
        page.session->refuseLogin = true;
        page.session->dropConnection();
        ui::ReconnectBanner *banner = page.screen->reconnectBanner();
        QTRY_COMPARE(banner->headline(), QStringLiteral("Reconnect failed"));
        QVERIFY(banner->detail().contains(QStringLiteral("Permission denied")));
        QVERIFY(banner->reconnectNowButton()->isVisible());
        QVERIFY(!banner->stopButton()->isVisible());
    }

    void backButtonLeavesThePage()
    {
        Page page;
        page.show();
        QTest::mouseClick(page.find<QToolButton>("backButton"), Qt::LeftButton);
        // The last recorded navigation step must be a back step.
        QCOMPARE(page.navigator.steps.last().kind, QStringLiteral("back"));
    }
};

} // namespace corvane::test

// The .moc include after this line supplies the meta-object code for the Q_OBJECT test class
// defined in this .cpp, and Qt Test needs it to find the slots.
CORVANE_TEST_MAIN(corvane::test::TestMonitoringScreen)
#include "tst_monitoring_screen.moc"
