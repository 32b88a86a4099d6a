#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace corvane::core {

// One sample of a server's resource figures, made once and never changed.
struct ServerStats
{
    double cpuUsage = 0;    // percent
    double memoryUsage = 0; // percent of total
    double diskUsage = 0;   // percent of the filesystem mounted at "/"
    QString uptime;         // e.g. "2 days, 3 hours, 4 minutes"
    double load1 = 0;
    double load5 = 0;
    double load15 = 0;
    // MiB per second since the previous sample. Unknown until there is a previous sample at
    // least a second old whose counters were read: a rate needs two readings over time.
    std::optional<double> networkRx;
    std::optional<double> networkTx;
    QDateTime timestamp; // local time the sample was made

    friend bool operator==(const ServerStats &, const ServerStats &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::ServerStats)
