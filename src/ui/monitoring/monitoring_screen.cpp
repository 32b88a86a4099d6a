/*
 * Builds the monitoring page: an app bar with back, auto-refresh and refresh controls, a reconnect
 * banner, and a stack of three pages (connecting, failed, loaded). render runs on each controller
 * signal and picks the page from whether a current sample exists and whether a load is running;
 * renderStats copies the sample into the cards and the history into the trend charts. The metric
 * grid and info row are laid out again whenever the window crosses narrowBelow, and theme changes
 * recolour the icons. The constructor must build every widget before refreshThemeParts and render
 * run, because both use them without null checks.
 */
#include "ui/monitoring/monitoring_screen.h"

#include "core/app/navigator.h"
#include "core/monitoring/monitoring_controller.h"
#include "ui/monitoring/load_average_card.h"
#include "ui/monitoring/metric_card.h"
#include "ui/monitoring/monitoring_format.h"
#include "ui/monitoring/network_card.h"
#include "ui/monitoring/pull_to_refresh.h"
#include "ui/monitoring/trend_chart.h"
#include "ui/monitoring/uptime_card.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/reconnect_banner.h"
#include "ui/widgets/toggle_switch.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::ui {

namespace {

constexpr int narrowMargin = 12;
constexpr int wideMargin = 16;
constexpr int gridSpacing = 12; // the narrow two-column grid
constexpr int wideCardSpacing = 16;
// A narrow cell 145 pixels tall is 160 wide.
constexpr double gridCellAspect = 1.1; // width over height of a narrow grid cell
constexpr int narrowPairSpacing = 10;
constexpr int widePairSpacing = 12;
// Used both for the label's fixed size and for the size of the pixmap drawn into it.
constexpr int failedIconSize = 56;

// The trend of CPU use is drawn in blue in both themes; the theme has no blue of its own in
// dark mode, where its primary colour is green.
const QColor trendBlue(0x21, 0x96, 0xF3);

QLabel *centredText(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Stores the role as a string property on the label.
    label->setProperty("role", QString::fromLatin1(role));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QToolButton *iconButton(const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // The tooltip also serves as the accessible name, because the button shows only an icon.
    button->setAccessibleName(tip);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

MonitoringScreen::MonitoringScreen(core::MonitoringController &controller,
                                   core::Navigator &navigator,
                                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("monitoringScreen"));
    // Pages are added in the order connecting, failed, loaded, so connecting is current until the
    // first render.
    m_states = new QStackedWidget(this);
    m_states->setObjectName(QStringLiteral("monitoringStates"));
    m_connecting = buildConnecting();
    m_failed = buildFailed();
    m_states->addWidget(m_connecting);
    m_states->addWidget(m_failed);
    m_states->addWidget(buildLoaded());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    m_banner = new ReconnectBanner(controller.reconnector(), this);
    column->addWidget(m_banner);
    // Stretch 1 gives the page stack all the height left under the bar and the banner.
    column->addWidget(m_states, 1);

    using Controller = core::MonitoringController;
    // A new current sample and a new history both need a full render, since the cards and the
    // charts read both.
    for (auto signal : {&Controller::currentStatsChanged, &Controller::statsHistoryChanged})
        connect(&m_controller, signal, this, &MonitoringScreen::render);
    connect(&m_controller, &Controller::isLoadingChanged, this, &MonitoringScreen::render);
    connect(&m_controller, &Controller::isConnectedChanged, this, &MonitoringScreen::render);
    connect(&m_controller, &Controller::autoRefreshChanged, this, &MonitoringScreen::render);
    // Sets the icon pixmaps and the label colour once at start; after that they are redone only
    // when the theme changes.
    refreshThemeParts();
    render();
}

MonitoringScreen::~MonitoringScreen() = default;

QWidget *MonitoringScreen::buildAppBar()
{
    auto *bar = new PageHeader(QStringLiteral("Server Monitoring"), PageHeader::Back::shown, this);
    bar->setSpacing(Spacing::s);
    bar->setTitleHugging(true);
    connect(bar, &PageHeader::backClicked, this, [this] { m_navigator.back(); });

    m_autoLabel = new QLabel(QStringLiteral("Auto"), bar);
    m_autoLabel->setObjectName(QStringLiteral("autoLabel"));
    m_autoSwitch = new ToggleSwitch(bar);
    m_autoSwitch->setObjectName(QStringLiteral("autoSwitch"));
    m_autoSwitch->setToolTip(QStringLiteral("Refresh automatically"));
    m_autoSwitch->setAccessibleName(QStringLiteral("Refresh automatically"));
    connect(m_autoSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        m_controller.setAutoRefresh(on);
    });
    m_refresh = iconButton(QStringLiteral("refreshButton"), QStringLiteral("Refresh"), bar);
    // The task returned by fetchStats is dropped here; only the pull gesture waits for it to
    // finish.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.fetchStats(); });

    bar->addAction(m_autoLabel);
    // The label and the switch sit side by side, with a small gap before the refresh button.
    bar->addAction(m_autoSwitch);
    bar->addActionSpacing(Spacing::xs);
    bar->addAction(m_refresh);
    return bar;
}

QWidget *MonitoringScreen::buildConnecting()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("connectingPage"));
    auto *column = new QVBoxLayout(page);
    // Equal stretches above and below keep the ring and its text centred vertically.
    column->addStretch(1);
    column->addWidget(new ProgressRing(40, page), 0, Qt::AlignHCenter);
    column->addSpacing(Spacing::l);
    column->addWidget(centredText(QStringLiteral("Connecting to server..."), "muted", page));
    column->addStretch(1);
    return page;
}

QWidget *MonitoringScreen::buildFailed()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("failedPage"));
    // Stays blank until refreshThemeParts draws the error icon in the theme's error colour.
    m_failedIcon = new QLabel(page);
    m_failedIcon->setObjectName(QStringLiteral("failedIcon"));
    m_failedIcon->setFixedSize(failedIconSize, failedIconSize);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    column->setSpacing(Spacing::s);
    column->addStretch(1);
    column->addWidget(m_failedIcon, 0, Qt::AlignHCenter);
    column->addSpacing(Spacing::s);
    column->addWidget(centredText(QStringLiteral("Failed to load stats"), "heading", page));
    column->addWidget(centredText(QStringLiteral("Check connection and try again"), "muted", page));
    column->addStretch(1);
    return page;
}

QWidget *MonitoringScreen::buildLoaded()
{
    m_loaded = new QScrollArea(this);
    m_loaded->setObjectName(QStringLiteral("loadedPage"));
    // widgetResizable makes the content follow the viewport width, and the horizontal bar is
    // turned off, so the page scrolls only vertically.
    m_loaded->setWidgetResizable(true);
    m_loaded->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_loaded->setFrameShape(QFrame::NoFrame);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("monitoringContent"));
    m_metrics = new QWidget(content);
    m_metrics->setObjectName(QStringLiteral("metricCards"));
    m_cpu = new MetricCard(MaterialIcon::memory, QStringLiteral("CPU"), m_metrics);
    m_memory = new MetricCard(MaterialIcon::sdStorage, QStringLiteral("Memory"), m_metrics);
    m_disk = new MetricCard(MaterialIcon::storage, QStringLiteral("Disk"), m_metrics);
    m_cpu->setObjectName(QStringLiteral("cpuCard"));
    m_memory->setObjectName(QStringLiteral("memoryCard"));
    m_disk->setObjectName(QStringLiteral("diskCard"));
    // The filter catches resizes of the metric grid, so narrow card heights can follow its real
    // width.
    m_metrics->installEventFilter(this);

    m_info = new QWidget(content);
    m_info->setObjectName(QStringLiteral("infoCards"));
    m_load = new LoadAverageCard(m_info);
    m_uptime = new UptimeCard(m_info);
    m_network = new NetworkCard(m_info);

    m_lastUpdated = new QLabel(content);
    m_lastUpdated->setObjectName(QStringLiteral("lastUpdated"));
    m_lastUpdated->setProperty("role", QStringLiteral("caption"));
    m_lastUpdated->setAlignment(Qt::AlignCenter);

    // Layouts for the metric and info holders are created later, by applyWidthClass, once the
    // window width is known.
    m_content = new QVBoxLayout(content);
    m_content->addWidget(m_metrics);
    m_content->addWidget(m_info);
    m_content->addWidget(buildCharts());
    m_content->addWidget(m_lastUpdated);
    m_content->addStretch(1);
    // The scroll area takes over the content widget, which was created with no parent.
    m_loaded->setWidget(content);

    // Created after setWidget and after every card exists, because watch installs its filters only
    // on the widgets present when it is called.
    m_pull = new PullToRefresh(*m_loaded);
    m_pull->watch(*content);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &MonitoringScreen::refreshFromPull);
    return m_loaded;
}

QWidget *MonitoringScreen::buildCharts()
{
    auto *charts = new QWidget;
    charts->setObjectName(QStringLiteral("trendCharts"));
    m_cpuTrend = new TrendChart(
        QStringLiteral("CPU Usage Trend"), [](const ThemeColors &) { return trendBlue; }, charts);
    m_memoryTrend = new TrendChart(
        QStringLiteral("Memory Usage Trend"),
        [](const ThemeColors &colors) { return colors.success; },
        charts);
    m_diskTrend = new TrendChart(
        QStringLiteral("Disk Usage Trend"),
        [](const ThemeColors &colors) { return colors.warning; },
        charts);
    m_cpuTrend->setObjectName(QStringLiteral("cpuTrend"));
    m_memoryTrend->setObjectName(QStringLiteral("memoryTrend"));
    m_diskTrend->setObjectName(QStringLiteral("diskTrend"));
    auto *column = new QVBoxLayout(charts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gridSpacing);
    column->addWidget(m_cpuTrend);
    column->addWidget(m_memoryTrend);
    column->addWidget(m_diskTrend);
    return charts;
}

MonitoringScreen::State MonitoringScreen::state() const
{
    if (m_states->currentWidget() == m_loaded)
        return State::loaded;
    // Any page other than loaded or connecting counts as failed.
    return m_states->currentWidget() == m_connecting ? State::connecting : State::failed;
}

void MonitoringScreen::render()
{
    const auto &stats = m_controller.currentStats();
    // A sample, even an old one, keeps the loaded page showing during a reload or while
    // disconnected; with no sample, a running load shows connecting and anything else shows
    // failed.
    if (stats)
        m_states->setCurrentWidget(m_loaded);
    else
        m_states->setCurrentWidget(m_controller.isLoading() ? m_connecting : m_failed);
    {
        // Blocks toggled while the switch is set from the controller, so showing the state does
        // not call setAutoRefresh again.
        const QSignalBlocker quiet(m_autoSwitch);
        m_autoSwitch->setChecked(m_controller.autoRefresh());
    }
    refreshAutoLabel();
    if (stats)
        renderStats(*stats);
}

void MonitoringScreen::renderStats(const core::ServerStats &stats)
{
    m_cpu->setValue(stats.cpuUsage);
    m_memory->setValue(stats.memoryUsage);
    m_disk->setValue(stats.diskUsage);
    m_load->setLoad(stats.load1, stats.load5, stats.load15);
    m_uptime->setUptime(stats.uptime);
    m_network->setRates(stats.networkRx, stats.networkTx);

    // The three series are built in one pass over the history, so all three charts have the same
    // number of points in the same order.
    QList<double> cpu;
    QList<double> memory;
    QList<double> disk;
    for (const core::ServerStats &sample : m_controller.statsHistory()) {
        cpu.append(sample.cpuUsage);
        memory.append(sample.memoryUsage);
        disk.append(sample.diskUsage);
    }
    m_cpuTrend->setValues(cpu);
    m_memoryTrend->setValues(memory);
    m_diskTrend->setValues(disk);
    // The age is measured against the controller's clock instead of the system clock.
    m_lastUpdated->setText(
        QStringLiteral("Last updated: ")
        + MonitoringFormat::lastUpdated(stats.timestamp, m_controller.clock().now()));
}

// The indicator stays until the pass it started is over, however it ends.
void MonitoringScreen::refreshFromPull()
{
    // finish runs when the task returned by fetchStats completes, so the indicator stays until
    // then.
    QCoro::connect(m_controller.fetchStats(), this, [this] { m_pull->finish(); });
}

void MonitoringScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidthClass();
}

void MonitoringScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyWidthClass();
}

void MonitoringScreen::applyWidthClass()
{
    // Uses the top-level window's width, not this widget's own width.
    const bool narrow = window()->width() < narrowBelow;
    // m_narrow starts empty and an empty optional never equals a bool, so the first call always
    // builds the layouts; later calls rebuild only when the width class changes.
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    const int margin = narrow ? narrowMargin : wideMargin;
    m_content->setContentsMargins(margin, margin, margin, margin);
    m_content->setSpacing(narrow ? gridSpacing : wideCardSpacing);
    layoutMetrics(narrow);
    layoutInfoRow(narrow);
    // Run last so the new grid's heights are set straight away; the resize filter updates them
    // again once the grid has its final width.
    fitMetricHeights();
}

void MonitoringScreen::layoutMetrics(bool narrow)
{
    // A widget can hold only one layout, so the old one is deleted first; the cards stay children
    // of m_metrics and are simply placed again.
    delete m_metrics->layout();
    auto *grid = new QGridLayout(m_metrics);
    grid->setContentsMargins(0, 0, 0, 0);
    if (narrow) {
        grid->setSpacing(gridSpacing);
        grid->addWidget(m_cpu, 0, 0);
        grid->addWidget(m_memory, 0, 1);
        // Narrow gives a 2×2 grid with disk alone at the start of the second row; wide puts all
        // three in one row of equally stretched columns.
        grid->addWidget(m_disk, 1, 0);
    } else {
        grid->setSpacing(wideCardSpacing);
        grid->addWidget(m_cpu, 0, 0);
        grid->addWidget(m_memory, 0, 1);
        grid->addWidget(m_disk, 0, 2);
        grid->setColumnStretch(2, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void MonitoringScreen::layoutInfoRow(bool narrow)
{
    // Deleting the old layout also deletes any layout nested in it, so the pair from the previous
    // class goes with it.
    delete m_info->layout();
    auto *pair = new QHBoxLayout;
    pair->setContentsMargins(0, 0, 0, 0);
    // Spacing is zero here and the gaps are added explicitly, so each width class can set its own.
    pair->setSpacing(0);
    pair->addWidget(m_load, 1);
    pair->addSpacing(narrow ? narrowPairSpacing : widePairSpacing);
    pair->addWidget(m_uptime, 1);
    if (narrow) {
        auto *column = new QVBoxLayout(m_info);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(gridSpacing);
        // Narrow puts load and uptime side by side, with network below on its own row.
        column->addLayout(pair);
        column->addWidget(m_network);
    } else {
        pair->addSpacing(wideCardSpacing);
        pair->addWidget(m_network, 1);
        // Wide sets the three cards in one row, each with stretch 1.
        m_info->setLayout(pair);
    }
}

// Narrow grid cells keep their aspect ratio whatever the width.
void MonitoringScreen::fitMetricHeights()
{
    for (MetricCard *card : {m_cpu, m_memory, m_disk}) {
        if (isNarrow()) {
            // With the grid 332 pixels wide: cell = (332 − 12) / 2 = 160, height = round(160 /
            // 1.1) = 145; the max with 1 keeps the height positive when the width is still small.
            const double cell = (m_metrics->width() - gridSpacing) / 2.0;
            card->setFixedHeight(std::max(1, int(std::lround(cell / gridCellAspect))));
        } else {
            // Resetting the minimum and maximum removes the fixed height, so wide cards take
            // whatever height the layout gives them.
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
}

bool MonitoringScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_metrics && event->type() == QEvent::Resize)
        fitMetricHeights();
    // Returns the base result, so the resize still reaches m_metrics.
    return QWidget::eventFilter(watched, event);
}

bool MonitoringScreen::event(QEvent *event)
{
    // The base handler runs first and its result is returned unchanged; the theme refresh is only
    // a side step.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshThemeParts();
    return handled;
}

void MonitoringScreen::refreshThemeParts()
{
    const ThemeColors colors = ThemeColors::of(*this);
    // Pixmaps are drawn at the screen's pixel ratio so the icon stays sharp on high-density
    // screens.
    const qreal ratio = devicePixelRatioF();
    m_refresh->setIcon(Icons::icon(MaterialIcon::refresh, colors.heading));
    m_failedIcon->setPixmap(
        Icons::pixmap(MaterialIcon::errorOutline, colors.error, failedIconSize, ratio));
    refreshAutoLabel();
}

// The label is lit while the page refreshes by itself.
void MonitoringScreen::refreshAutoLabel()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor label = m_controller.autoRefresh() ? colors.primary : colors.muted;
    const QString sheet = QStringLiteral("color: %1; font-weight: 600;").arg(label.name());
    // render calls this on every controller signal, so the style sheet is set again only when it
    // has changed, which avoids restyling the label each time.
    if (m_autoLabel->styleSheet() != sheet)
        m_autoLabel->setStyleSheet(sheet);
}

} // namespace corvane::ui
