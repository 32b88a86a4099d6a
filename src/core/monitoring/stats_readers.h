#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace corvane::core {

class MonitoringSession;

// The commands that read a server's figures and the parsing of their output. Every reader
// takes its session by shared pointer, so a pass still running when the page closes finishes
// against the closed session instead of a freed one.
class StatsReaders final
{
public:
    StatsReaders() = delete;

    using Session = std::shared_ptr<MonitoringSession>;

    static const QString cpuCommand;
    static const QString cpuFallbackCommand;
    static const QString memoryCommand;
    static const QString diskCommand;
    static const QString uptimeCommand;
    static const QString loadAverageCommand;
    static const QString interfacesCommand;
    static QString rxBytesCommand(const QString &interfaceName);
    static QString txBytesCommand(const QString &interfaceName);

    struct LoadAverage
    {
        double load1 = 0;
        double load5 = 0;
        double load15 = 0;
    };

    // The raw byte counters of the first network interface and when they were read. Not
    // valid when they could not be read; both counters are 0 then.
    struct NetworkCounters
    {
        double rxBytes = 0;
        double txBytes = 0;
        QDateTime readAt;
        bool valid = false;
    };

    // Each of these fails when its command cannot be run; output that is not a number is 0.
    static QCoro::Task<double> cpuUsage(Session session);
    static QCoro::Task<double> memoryUsage(Session session);
    static QCoro::Task<double> diskUsage(Session session);
    static QCoro::Task<QString> uptime(Session session);
    static QCoro::Task<LoadAverage> loadAverage(Session session);
    // Never fails: a failing command is logged and gives invalid counters.
    static QCoro::Task<NetworkCounters> networkCounters(Session session,
                                                        std::function<QDateTime()> clock);

    // Trimmed text as a decimal number; anything else, and anything not finite, is 0.
    static double parseNumber(QStringView text);
    static QString parseUptime(const QString &output);
    static LoadAverage parseLoadAverage(const QString &output);
    // The first line of the interface list, or "" when there is none.
    static QString firstInterface(const QString &output);
};

} // namespace corvane::core
