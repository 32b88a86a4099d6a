#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane::ui {

// How the monitoring page writes its figures.
class MonitoringFormat final
{
public:
    MonitoringFormat() = delete;

    // A rate in MiB per second: "1.0 MB/s", "512.0 KB/s", "51 KB/s"; a dash when unknown.
    static QString rate(std::optional<double> mibPerSecond);
    // "Just now" under a minute, "N min ago" under an hour, else the sample's clock time.
    static QString lastUpdated(const QDateTime &sampleTime, const QDateTime &now);
    static QString percent(double value);     // "42.5%"
    static QString loadAverage(double value); // "0.52"

    static const QString unknownRate;
};

} // namespace corvane::ui
