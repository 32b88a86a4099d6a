#include "core/monitoring/stats_readers.h"

#include "core/app/failure.h"
#include "core/monitoring/monitoring_log.h"
#include "core/monitoring/monitoring_session.h"

#include <QLocale>
#include <QLoggingCategory>

#include <cmath>

namespace corvane::core {

const QString StatsReaders::cpuCommand
    = QStringLiteral("top -bn1 | grep 'Cpu(s)' | awk '{print $2}' | cut -d'%' -f1");
const QString StatsReaders::cpuFallbackCommand = QStringLiteral(
    "grep 'cpu ' /proc/stat | awk '{usage=($2+$4)*100/($2+$4+$5)} END {print usage}'");
const QString StatsReaders::memoryCommand
    = QStringLiteral("free | grep Mem | awk '{print ($3/$2) * 100.0}'");
const QString StatsReaders::diskCommand
    = QStringLiteral("df -h / | awk 'NR==2 {print $5}' | sed 's/%//'");
const QString StatsReaders::uptimeCommand = QStringLiteral("uptime -p");
const QString StatsReaders::loadAverageCommand
    = QStringLiteral("uptime | awk -F'load average:' '{print $2}'");
const QString StatsReaders::interfacesCommand = QStringLiteral("ls /sys/class/net | grep -v lo");

QString StatsReaders::rxBytesCommand(const QString &interfaceName)
{
    return QStringLiteral("cat /sys/class/net/") + interfaceName
           + QStringLiteral("/statistics/rx_bytes");
}

QString StatsReaders::txBytesCommand(const QString &interfaceName)
{
    return QStringLiteral("cat /sys/class/net/") + interfaceName
           + QStringLiteral("/statistics/tx_bytes");
}

double StatsReaders::parseNumber(QStringView text)
{
    // Plain decimal notation only: "1,5" is not a number here, as it is not for awk either.
    static const QLocale plain = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double value = plain.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString StatsReaders::parseUptime(const QString &output)
{
    return output.trimmed().remove(QStringLiteral("up "));
}

StatsReaders::LoadAverage StatsReaders::parseLoadAverage(const QString &output)
{
    const QString trimmed = output.trimmed();
    QList<double> values;
    for (const QStringView piece : QStringView(trimmed).split(u','))
        values.append(parseNumber(piece));
    while (values.size() < 3)
        values.append(0.0);
    return {values.at(0), values.at(1), values.at(2)};
}

QString StatsReaders::firstInterface(const QString &output)
{
    return output.trimmed().split(u'\n').value(0).trimmed();
}

QCoro::Task<double> StatsReaders::cpuUsage(Session session)
{
    QString output;
    bool failed = false;
    try {
        output = co_await session->executeCommand(cpuCommand);
    } catch (const std::exception &) {
        // Some systems lack top, or it cannot run without a terminal; the kernel's counters
        // since boot are the fallback.
        failed = true;
    }
    if (failed)
        output = co_await session->executeCommand(cpuFallbackCommand);
    co_return parseNumber(output);
}

QCoro::Task<double> StatsReaders::memoryUsage(Session session)
{
    co_return parseNumber(co_await session->executeCommand(memoryCommand));
}

QCoro::Task<double> StatsReaders::diskUsage(Session session)
{
    co_return parseNumber(co_await session->executeCommand(diskCommand));
}

QCoro::Task<QString> StatsReaders::uptime(Session session)
{
    co_return parseUptime(co_await session->executeCommand(uptimeCommand));
}

QCoro::Task<StatsReaders::LoadAverage> StatsReaders::loadAverage(Session session)
{
    co_return parseLoadAverage(co_await session->executeCommand(loadAverageCommand));
}

QCoro::Task<StatsReaders::NetworkCounters>
StatsReaders::networkCounters(Session session, std::function<QDateTime()> clock)
{
    NetworkCounters counters;
    try {
        const QString name = firstInterface(co_await session->executeCommand(interfacesCommand));
        counters.rxBytes = parseNumber(co_await session->executeCommand(rxBytesCommand(name)));
        counters.txBytes = parseNumber(co_await session->executeCommand(txBytesCommand(name)));
        counters.readAt = clock();
        counters.valid = true;
    } catch (const std::exception &error) {
        qCWarning(lcMonitoring).noquote()
            << QStringLiteral("Network stats error: ") + failureText(error);
        counters = NetworkCounters{};
    }
    co_return counters;
}

} // namespace corvane::core
