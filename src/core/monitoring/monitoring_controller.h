#pragma once

#include "core/app/clock.h"
#include "core/app/lifecycle.h"
#include "core/monitoring/server_stats.h"
#include "core/monitoring/stats_readers.h"
#include "core/ssh/session_reconnector.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {

class MonitoringSession;
class Navigator;
class StorageService;
class Toaster;

// Samples one server's resource figures for the monitoring page: once on entry, then every
// refreshInterval seconds while autoRefresh is on. It keeps the latest sample and the most
// recent historyLimit samples, oldest first. It lives for one visit of the page.
//
// When the connection drops, sampling pauses (the figures on screen stay) and the reconnector
// brings the session back; sampling resumes at once, and the timer with it.
class MonitoringController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonitoringController)
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    Q_PROPERTY(std::optional<corvane::core::ServerStats> currentStats READ currentStats NOTIFY
                   currentStatsChanged)
    Q_PROPERTY(
        QList<corvane::core::ServerStats> statsHistory READ statsHistory NOTIFY statsHistoryChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool autoRefresh READ autoRefresh WRITE setAutoRefresh NOTIFY autoRefreshChanged)
    Q_PROPERTY(int refreshInterval READ refreshInterval CONSTANT)

public:
    static constexpr int historyLimit = 60;
    static constexpr int defaultRefreshInterval = 5;

    // The session is the controller's own; without a clock, samples take the local time.
    MonitoringController(Navigator &navigator,
                         Toaster &toaster,
                         const StorageService &storage,
                         QString serverId,
                         std::shared_ptr<MonitoringSession> session,
                         std::shared_ptr<const Clock> clock = {},
                         QObject *parent = nullptr);
    ~MonitoringController() override;

    // Takes the refresh preferences.
    void onInit() override;
    // Starts connecting, without waiting for it.
    void onReady() override;
    void onClose() override;

    // Connects, takes the first sample and starts the timer; a failure is shown as a toast.
    QCoro::Task<> connectAndFetchStats();
    // One sampling pass; never fails. Does nothing until connected.
    QCoro::Task<> fetchStats();
    void startAutoRefresh();
    void stopAutoRefresh();

    const QString &serverId() const { return m_serverId; }
    const std::optional<ServerStats> &currentStats() const { return m_currentStats; }
    const QList<ServerStats> &statsHistory() const { return m_statsHistory; }
    bool isLoading() const { return m_isLoading; }
    bool isConnected() const { return m_isConnected; }
    bool autoRefresh() const { return m_autoRefresh; }
    void setAutoRefresh(bool enabled);
    int refreshInterval() const { return m_refreshInterval; }
    // What samples are stamped by; their age is told by the same.
    const Clock &clock() const { return *m_clock; }
    bool isAutoRefreshRunning() const { return m_refreshTimer.isActive(); }
    // Retries after a dropped connection; the page shows its state and offers its actions.
    SessionReconnector &reconnector() { return m_reconnector; }
    // The counters read for the current sample; 0 when none were.
    double lastRxBytes() const { return m_lastCounters.rxBytes; }
    double lastTxBytes() const { return m_lastCounters.txBytes; }

Q_SIGNALS:
    void currentStatsChanged();
    void statsHistoryChanged();
    void isLoadingChanged(bool loading);
    void isConnectedChanged(bool connected);
    void autoRefreshChanged(bool enabled);

private:
    struct Readings;

    void loadPreferences();
    void setLoading(bool loading);
    void setConnected(bool connected);
    void addSample(const Readings &readings);
    void onConnectionLost(const QString &reason);
    QCoro::Task<> resumeSampling();
    std::pair<std::optional<double>, std::optional<double>>
    ratesSince(const StatsReaders::NetworkCounters &counters) const;

    Navigator &m_navigator;
    Toaster &m_toaster;
    const StorageService &m_storage;
    std::shared_ptr<MonitoringSession> m_session;
    std::shared_ptr<const Clock> m_clock;

    QString m_serverId;
    std::optional<ServerStats> m_currentStats;
    QList<ServerStats> m_statsHistory;
    bool m_isLoading = false;
    bool m_isConnected = false;
    bool m_autoRefresh = true;
    bool m_closed = false;
    int m_refreshInterval = defaultRefreshInterval;
    QTimer m_refreshTimer;
    StatsReaders::NetworkCounters m_lastCounters;
    SessionReconnector m_reconnector;
};

} // namespace corvane::core
