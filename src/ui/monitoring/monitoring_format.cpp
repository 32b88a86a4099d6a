/*
 * Turns raw monitoring figures into display text: transfer rates in MB/s or KB/s, the age of a
 * sample, percentages and load averages, each with a fixed number of decimals.
 */
#include "ui/monitoring/monitoring_format.h"

namespace corvane::ui {

const QString MonitoringFormat::unknownRate = QStringLiteral("—");

QString MonitoringFormat::rate(std::optional<double> mibPerSecond)
{
    if (!mibPerSecond)
        return unknownRate;
    const double rate = *mibPerSecond;
    if (rate >= 1)
        return QString::number(rate, 'f', 1) + QStringLiteral(" MB/s");
    // Below 1 MiB/s the rate is scaled by 1024 into KB, so 0.5 gives "512.0 KB/s".
    if (rate >= 0.1)
        return QString::number(rate * 1024, 'f', 1) + QStringLiteral(" KB/s");
    // Below 0.1 MiB/s the decimals are dropped: 0.05 × 1024 = 51.2 prints as "51 KB/s".
    return QString::number(rate * 1024, 'f', 0) + QStringLiteral(" KB/s");
}

QString MonitoringFormat::lastUpdated(const QDateTime &sampleTime, const QDateTime &now)
{
    const qint64 seconds = sampleTime.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + QStringLiteral(" min ago");
    // After an hour only the local time of day is shown, with no date.
    return sampleTime.toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
}

QString MonitoringFormat::percent(double value)
{
    return QString::number(value, 'f', 1) + u'%';
}

QString MonitoringFormat::loadAverage(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace corvane::ui
