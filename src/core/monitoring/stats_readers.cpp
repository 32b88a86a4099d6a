#include "core/monitoring/stats_readers.h"

#include "core/app/failure.h"
#include "core/monitoring/monitoring_log.h"
#include "core/monitoring/monitoring_session.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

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
// The loopback interface is left out when the list is read: filtering on the server with
// grep would also drop names that merely contain "lo", such as wlo1.
const QString StatsReaders::interfacesCommand = QStringLiteral("ls /sys/class/net");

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
    return readNumber(text).value_or(0.0);
}

std::optional<double> StatsReaders::readNumber(QStringView text)
{
    // Plain decimal notation only: "1,5" is not a number here, as it is not for awk either.
    static const QLocale plain = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double value = plain.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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
    for (const QStringView line : QStringView(output).split(u'\n')) {
        const QStringView name = line.trimmed();
        if (!name.isEmpty() && name != u"lo")
            return name.toString();
    }
    return {};
}

bool StatsReaders::isValidInterfaceName(QStringView name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.@:-]{1,15}$"));
    // "." and ".." would name directories above the interface's own; Linux refuses them too.
    return allowed.match(name).hasMatch() && name != u"." && name != u"..";
}

QCoro::Task<double> StatsReaders::cpuUsage(Session session)
{
    std::optional<double> usage;
    try {
        auto running = session->executeCommand(cpuCommand);
        const QString output = co_await running;
        usage = readNumber(output);
    } catch (const std::exception &) {
        // Handled below like output that is not a number.
    }
    // Some systems lack top, or it cannot run without a terminal; the pipeline then still
    // succeeds, with no number in its output. The kernel's counters since boot are the
    // fallback.
    if (usage)
        co_return *usage;
    auto fallingBack = session->executeCommand(cpuFallbackCommand);
    const QString fallback = co_await fallingBack;
    co_return parseNumber(fallback);
}

QCoro::Task<double> StatsReaders::memoryUsage(Session session)
{
    auto running = session->executeCommand(memoryCommand);
    const QString output = co_await running;
    co_return parseNumber(output);
}

QCoro::Task<double> StatsReaders::diskUsage(Session session)
{
    auto running = session->executeCommand(diskCommand);
    const QString output = co_await running;
    co_return parseNumber(output);
}

QCoro::Task<QString> StatsReaders::uptime(Session session)
{
    auto running = session->executeCommand(uptimeCommand);
    const QString output = co_await running;
    co_return parseUptime(output);
}

QCoro::Task<StatsReaders::LoadAverage> StatsReaders::loadAverage(Session session)
{
    auto running = session->executeCommand(loadAverageCommand);
    const QString output = co_await running;
    co_return parseLoadAverage(output);
}

QCoro::Task<StatsReaders::NetworkCounters>
StatsReaders::networkCounters(Session session, std::shared_ptr<const Clock> clock)
{
    NetworkCounters counters;
    try {
        auto listing = session->executeCommand(interfacesCommand);
        const QString interfaces = co_await listing;
        const QString name = firstInterface(interfaces);
        if (!isValidInterfaceName(name)) {
            // A server with only the loopback interface lists no name; anything else here is
            // not a name a kernel would give.
            if (!name.isEmpty())
                qCWarning(lcMonitoring) << "Ignoring the network interface name" << name;
            co_return NetworkCounters{};
        }
        auto readingRx = session->executeCommand(rxBytesCommand(name));
        const QString rx = co_await readingRx;
        auto readingTx = session->executeCommand(txBytesCommand(name));
        const QString tx = co_await readingTx;
        counters.rxBytes = parseNumber(rx);
        counters.txBytes = parseNumber(tx);
        counters.readAt = clock->now();
        counters.valid = true;
    } catch (const std::exception &error) {
        qCWarning(lcMonitoring).noquote()
            << QStringLiteral("Network stats error: ") + failureText(error);
        counters = NetworkCounters{};
    }
    co_return counters;
}

} // namespace corvane::core
