/*
 * IsoDateTime keeps a QDateTime at millisecond precision plus the extra microseconds below it, so
 * six fraction digits survive a round trip. parse() reads ISO-8601-style text, shifts a zoned time
 * to UTC and leaves an unzoned one in local time. toString() writes it back the same way, and
 * now() takes the time from a Clock.
 */
#include "core/app/iso_date_time.h"

#include "core/app/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace corvane::core {

IsoDateTime::IsoDateTime(QDateTime dateTime, int extraMicroseconds)
    : m_dateTime(std::move(dateTime))
    , m_extraMicroseconds(extraMicroseconds)
{}

IsoDateTime IsoDateTime::now(const Clock &clock)
{
    return IsoDateTime(clock.now());
}

std::optional<IsoDateTime> IsoDateTime::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    // Missing hour, minute or second groups capture as empty text, and toInt reads those as 0.
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(
        match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The fraction is cut or padded to six digits: ".1234567" gives 123456, that is 123 ms and 456
    // extra; ".5" gives 500000, that is 500 ms and 0 extra.
    QString fraction = match.captured(7).left(6);
    fraction = fraction.leftJustified(6, QLatin1Char('0'));
    const int micros = fraction.toInt();
    const QTime time(match.captured(4).toInt(),
                     match.captured(5).toInt(),
                     match.captured(6).toInt(),
                     micros / 1000);
    // Out-of-range fields such as month 13 or hour 25 make the QDate or QTime invalid, and the
    // text is refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return IsoDateTime(QDateTime(date, time, Qt::LocalTime), micros % 1000);

    int offsetSeconds = 0;
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        // "+0530" and "+05:30" both give 5*3600 + 30*60 = 19800 seconds; "-02" gives -7200.
        offsetSeconds = sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
    }
    // The wall time is read as if it were UTC and then moved back by the offset, so 10:00+02:00
    // becomes 08:00 UTC.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    return IsoDateTime(utc, micros % 1000);
}

QString IsoDateTime::toString() const
{
    if (!m_dateTime.isValid())
        return {};
    QString text = m_dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The extra microseconds extend ".zzz" to six digits, padded with zeros: 7 writes "007".
    if (m_extraMicroseconds != 0)
        text += QStringLiteral("%1").arg(m_extraMicroseconds, 3, 10, QLatin1Char('0'));
    // Only a UTC value gets "Z"; a local-time value is written without any zone.
    if (isUtc())
        text += QLatin1Char('Z');
    return text;
}

} // namespace corvane::core
