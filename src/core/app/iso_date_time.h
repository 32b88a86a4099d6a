#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane::core {

class Clock;

// A date and time as records store it: local or UTC, to the microsecond. Written as
// "YYYY-MM-DDTHH:MM:SS.mmm", three more digits when the microseconds are not zero, and "Z" for
// UTC. Any ISO-8601 date-time is read; one with an offset becomes UTC.
class IsoDateTime
{
public:
    IsoDateTime() = default;
    IsoDateTime(QDateTime dateTime, int extraMicroseconds = 0);

    static IsoDateTime now(const Clock &clock);
    static std::optional<IsoDateTime> parse(const QString &text);

    bool isValid() const { return m_dateTime.isValid(); }
    bool isUtc() const { return m_dateTime.timeSpec() == Qt::UTC; }
    const QDateTime &dateTime() const { return m_dateTime; }
    // Microseconds below the millisecond, 0 to 999.
    int extraMicroseconds() const { return m_extraMicroseconds; }

    QString toString() const;

    friend bool operator==(const IsoDateTime &, const IsoDateTime &) = default;

private:
    QDateTime m_dateTime;
    int m_extraMicroseconds = 0;
};

} // namespace corvane::core
