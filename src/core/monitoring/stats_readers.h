#pragma once

#include "core/app/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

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
    // The name goes into the command as it is: only names that pass isValidInterfaceName.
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
    // The CPU reading falls back to the kernel's counters when top cannot run or gives no
    // number (a server without top prints only the shell's complaint).
    static QCoro::Task<double> cpuUsage(Session session);
    static QCoro::Task<double> memoryUsage(Session session);
    static QCoro::Task<double> diskUsage(Session session);
    static QCoro::Task<QString> uptime(Session session);
    static QCoro::Task<LoadAverage> loadAverage(Session session);
    // Never fails: a failing command is logged and gives invalid counters, and so does an
    // interface name that is not safe to put into a command (no counter is read then).
    static QCoro::Task<NetworkCounters> networkCounters(Session session,
                                                        std::shared_ptr<const Clock> clock);

    // Trimmed text as a decimal number; anything else, and anything not finite, is 0.
    static double parseNumber(QStringView text);
    // The same, with no value for text that is not a number.
    static std::optional<double> readNumber(QStringView text);
    static QString parseUptime(const QString &output);
    static LoadAverage parseLoadAverage(const QString &output);
    // The first name of the interface list that is not the loopback interface "lo", or ""
    // when there is none.
    static QString firstInterface(const QString &output);
    // Whether a name read from the server can go into a shell command unquoted: Linux lets
    // an interface be called almost anything, ";" and "$(" included.
    static bool isValidInterfaceName(QStringView name);
};

} // namespace corvane::core
