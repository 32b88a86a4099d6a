#include "core/monitoring/monitoring_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/monitoring/monitoring_log.h"
#include "core/monitoring/monitoring_session.h"
#include "core/records/storage_service.h"

#include <QPointer>

#include <cmath>

#include <nlohmann/json.hpp>

namespace corvane::core {

namespace {

const char *const autoRefreshKey = "auto_refresh_monitoring";
const char *const refreshIntervalKey = "monitoring_refresh_interval";
constexpr int longestRefreshInterval = 24 * 60 * 60;
constexpr double bytesPerMiB = 1024.0 * 1024.0;

// Waits for a reader started earlier. A failure is kept (the first of the pass wins) instead
// of thrown, so that the pass still waits for every other reader.
template<class T>
QCoro::Task<T> settle(QCoro::Task<T> &reader, QString &failure)
{
    try {
        T value = co_await reader;
        co_return value;
    } catch (const std::exception &error) {
        if (failure.isEmpty())
            failure = failureText(error);
    }
    co_return T{};
}

} // namespace

struct MonitoringController::Readings
{
    double cpu = 0;
    double memory = 0;
    double disk = 0;
    QString uptime;
    StatsReaders::LoadAverage load;
    StatsReaders::NetworkCounters network;
};

MonitoringController::MonitoringController(Navigator &navigator,
                                           Toaster &toaster,
                                           const StorageService &storage,
                                           QString serverId,
                                           std::shared_ptr<MonitoringSession> session,
                                           std::shared_ptr<const Clock> clock,
                                           QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_toaster(toaster)
    , m_storage(storage)
    , m_session(std::move(session))
    , m_clock(SystemClock::orDefault(std::move(clock)))
    , m_serverId(std::move(serverId))
    , m_reconnector([this] { return resumeSampling(); })
{
    // A tick does not wait for its pass: a slow server may have two passes running at once,
    // each adding its own sample.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { fetchStats(); });
    m_session->setConnectionLostHandler([self = QPointer(this)](const QString &reason) {
        if (self)
            self->onConnectionLost(reason);
    });
    // Stopped while an attempt runs: the connection it may be making is not wanted any more.
    connect(
        &m_reconnector, &SessionReconnector::stopped, this, [this] { m_session->disconnect(); });
}

MonitoringController::~MonitoringController() = default;

void MonitoringController::onInit()
{
    loadPreferences();
    // Connecting starts once the page has been drawn; until then the page already shows that it
    // is connecting rather than a failure.
    setLoading(true);
}

void MonitoringController::loadPreferences()
{
    const auto preferences = m_storage.getAllPreferences();
    if (const auto it = preferences.find(autoRefreshKey);
        it != preferences.end() && it->is_boolean())
        m_autoRefresh = it->get<bool>();
    if (const auto it = preferences.find(refreshIntervalKey);
        it != preferences.end() && it->is_number()) {
        const double seconds = it->get<double>();
        if (std::isfinite(seconds) && seconds >= 1)
            m_refreshInterval
                = static_cast<int>(std::min<double>(std::round(seconds), longestRefreshInterval));
    }
}

void MonitoringController::onReady()
{
    connectAndFetchStats();
    connect(this, &MonitoringController::autoRefreshChanged, this, [this](bool enabled) {
        if (m_closed)
            return;
        if (enabled)
            startAutoRefresh();
        else
            stopAutoRefresh();
    });
}

void MonitoringController::onClose()
{
    m_closed = true;
    stopAutoRefresh();
    m_reconnector.cancel();
    m_session->disconnect();
}

QCoro::Task<> MonitoringController::connectAndFetchStats()
{
    const std::shared_ptr<MonitoringSession> session = m_session;
    BusyScope busy(this, &MonitoringController::setLoading);
    try {
        auto connecting = session->connect(m_serverId);
        co_await connecting;
        if (!busy.ownerAlive())
            co_return;
        setConnected(true);
        auto fetching = fetchStats();
        co_await fetching;
        if (busy.ownerAlive() && m_autoRefresh && !m_closed)
            startAutoRefresh();
    } catch (const std::exception &error) {
        // A page that has already been left has nobody to tell.
        if (busy.ownerAlive() && !m_closed)
            m_toaster.showFailure(QStringLiteral("connect"), error);
    }
}

QCoro::Task<> MonitoringController::fetchStats()
{
    if (!m_isConnected)
        co_return;
    QPointer<MonitoringController> self(this);
    const std::shared_ptr<MonitoringSession> session = m_session;

    // Started together, so a pass lasts as long as its slowest reader.
    auto cpu = StatsReaders::cpuUsage(session);
    auto memory = StatsReaders::memoryUsage(session);
    auto disk = StatsReaders::diskUsage(session);
    auto uptime = StatsReaders::uptime(session);
    auto load = StatsReaders::loadAverage(session);
    auto network = StatsReaders::networkCounters(session, m_clock);

    QString failure;
    Readings readings;
    auto settlingCpu = settle(cpu, failure);
    readings.cpu = co_await settlingCpu;
    auto settlingMemory = settle(memory, failure);
    readings.memory = co_await settlingMemory;
    auto settlingDisk = settle(disk, failure);
    readings.disk = co_await settlingDisk;
    auto settlingUptime = settle(uptime, failure);
    readings.uptime = co_await settlingUptime;
    auto settlingLoad = settle(load, failure);
    readings.load = co_await settlingLoad;
    auto settlingNetwork = settle(network, failure);
    readings.network = co_await settlingNetwork;

    if (!failure.isEmpty()) {
        qCWarning(lcMonitoring).noquote() << QStringLiteral("Error fetching stats: ") + failure;
        co_return;
    }
    if (self)
        addSample(readings);
}

void MonitoringController::onConnectionLost(const QString &reason)
{
    if (m_closed || !m_isConnected)
        return;
    qCWarning(lcMonitoring).noquote() << QStringLiteral("Connection lost: ") + reason;
    // Ticks against a dead connection would only fail; the figures on screen stay.
    stopAutoRefresh();
    setConnected(false);
    m_reconnector.connectionLost(reason);
}

// The reconnector's attempt: the session's own connect sequence again, then a sample at once
// and the timer as before. Throws what stopped it.
QCoro::Task<> MonitoringController::resumeSampling()
{
    QPointer<MonitoringController> self(this);
    const std::shared_ptr<MonitoringSession> session = m_session;
    auto connecting = session->connect(m_serverId);
    co_await connecting;
    if (!self || m_closed)
        throw Failure(QStringLiteral("The page was closed"));
    setConnected(true);
    auto fetching = fetchStats();
    co_await fetching;
    if (self && m_autoRefresh && !m_closed && m_isConnected)
        startAutoRefresh();
}

void MonitoringController::addSample(const Readings &readings)
{
    const auto [rx, tx] = ratesSince(readings.network);
    ServerStats sample{readings.cpu,
                       readings.memory,
                       readings.disk,
                       readings.uptime,
                       readings.load.load1,
                       readings.load.load5,
                       readings.load.load15,
                       rx,
                       tx,
                       m_clock->now()};
    m_lastCounters = readings.network;
    m_currentStats = sample;
    m_statsHistory.append(std::move(sample));
    if (m_statsHistory.size() > historyLimit)
        m_statsHistory.removeFirst();
    Q_EMIT currentStatsChanged();
    Q_EMIT statsHistoryChanged();
}

// MiB per second between the counters of the current sample and these. Unknown for the first
// sample, after counters that could not be read, within a second of the previous sample
// (too short to measure) and when a counter went back (the interface was reset).
std::pair<std::optional<double>, std::optional<double>>
MonitoringController::ratesSince(const StatsReaders::NetworkCounters &counters) const
{
    if (!m_currentStats || !m_lastCounters.valid || !counters.valid)
        return {};
    const qint64 elapsedMs = m_currentStats->timestamp.msecsTo(counters.readAt);
    if (elapsedMs < 1000)
        return {};
    const double rxBytes = counters.rxBytes - m_lastCounters.rxBytes;
    const double txBytes = counters.txBytes - m_lastCounters.txBytes;
    if (rxBytes < 0 || txBytes < 0)
        return {};
    const double seconds = static_cast<double>(elapsedMs) / 1000.0;
    return {rxBytes / seconds / bytesPerMiB, txBytes / seconds / bytesPerMiB};
}

void MonitoringController::startAutoRefresh()
{
    m_refreshTimer.stop();
    m_refreshTimer.start(m_refreshInterval * 1000);
}

void MonitoringController::stopAutoRefresh()
{
    m_refreshTimer.stop();
}

void MonitoringController::setAutoRefresh(bool enabled)
{
    publish(this, m_autoRefresh, enabled, &MonitoringController::autoRefreshChanged);
}

void MonitoringController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &MonitoringController::isLoadingChanged);
}

void MonitoringController::setConnected(bool connected)
{
    publish(this, m_isConnected, connected, &MonitoringController::isConnectedChanged);
}

} // namespace corvane::core
