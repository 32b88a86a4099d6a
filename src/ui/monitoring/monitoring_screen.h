#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace corvane::core {
class MonitoringController;
class Navigator;
struct ServerStats;
} // namespace corvane::core

namespace corvane::ui {

class LoadAverageCard;
class MetricCard;
class NetworkCard;
class PullToRefresh;
class ReconnectBanner;
class ToggleSwitch;
class TrendChart;
class UptimeCard;

// The page of the monitoring route: the latest sample as cards, the history as three trend
// charts, and the controls that refresh. It shows the controller's state and keeps none. While
// the connection is down, a banner under the app bar says so above the last figures.
class MonitoringScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonitoringScreen)

public:
    // Windows narrower than this get the narrow layout.
    static constexpr int narrowBelow = 600;

    enum class State { connecting, failed, loaded };

    MonitoringScreen(core::MonitoringController &controller,
                     core::Navigator &navigator,
                     QWidget *parent = nullptr);
    ~MonitoringScreen() override;

    State state() const;
    bool isNarrow() const { return m_narrow.value_or(false); }
    PullToRefresh &pullToRefresh() const { return *m_pull; }
    ReconnectBanner *reconnectBanner() const { return m_banner; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildConnecting();
    QWidget *buildFailed();
    QWidget *buildLoaded();
    QWidget *buildCharts();

    void render();
    void renderStats(const core::ServerStats &stats);
    void refreshFromPull();
    void applyWidthClass();
    void layoutMetrics(bool narrow);
    void layoutInfoRow(bool narrow);
    void fitMetricHeights();
    void refreshThemeParts();
    void refreshAutoLabel();

    core::MonitoringController &m_controller;
    core::Navigator &m_navigator;
    std::optional<bool> m_narrow;

    QToolButton *m_refresh = nullptr;
    QLabel *m_autoLabel = nullptr;
    ToggleSwitch *m_autoSwitch = nullptr;
    ReconnectBanner *m_banner = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_connecting = nullptr;
    QWidget *m_failed = nullptr;
    QLabel *m_failedIcon = nullptr;
    QScrollArea *m_loaded = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_metrics = nullptr;
    QWidget *m_info = nullptr;
    MetricCard *m_cpu = nullptr;
    MetricCard *m_memory = nullptr;
    MetricCard *m_disk = nullptr;
    LoadAverageCard *m_load = nullptr;
    UptimeCard *m_uptime = nullptr;
    NetworkCard *m_network = nullptr;
    TrendChart *m_cpuTrend = nullptr;
    TrendChart *m_memoryTrend = nullptr;
    TrendChart *m_diskTrend = nullptr;
    QLabel *m_lastUpdated = nullptr;
    PullToRefresh *m_pull = nullptr;
};

} // namespace corvane::ui
