/*
 * Builds display strings from the controller's numbers and cell text: byte counts scaled by powers
 * of 1024, a page's row range, and a check that a cell holds a JSON object or array.
 */
#include "core/database/database_texts.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace corvane::core {

namespace {

QString scaled(qint64 bytes, double unit, const char *suffix)
{
    return QString::number(double(bytes) / unit, 'f', 1) + QLatin1Char(' ') + QLatin1String(suffix);
}

} // namespace

QString DatabaseTexts::sizeText(qint64 bytes)
{
    constexpr qint64 kilo = 1024;
    constexpr qint64 mega = kilo * 1024;
    constexpr qint64 giga = mega * 1024;
    if (bytes < kilo)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mega)
        return scaled(bytes, double(kilo), "KB");
    // Tested before the megabyte case, so one gigabyte and up shows in GB.
    if (bytes >= giga)
        return scaled(bytes, double(giga), "GB");
    return scaled(bytes, double(mega), "MB");
}

QString DatabaseTexts::pageInfo(int page, qint64 rowsPerPage, qint64 totalRows)
{
    // Only the last row is capped at the total: page 8 at 5 rows over 43 gives 41 - 43 of 43.
    const qint64 first = qint64(page) * rowsPerPage + 1;
    const qint64 last
        = std::clamp<qint64>((qint64(page) + 1) * rowsPerPage, 0, std::max<qint64>(totalRows, 0));
    return QStringLiteral("%1 - %2 of %3").arg(first).arg(last).arg(totalRows);
}

bool DatabaseTexts::isJsonText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Scalars such as 42 parse as JSON but are refused here by the bracket test.
    const bool object = trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}'));
    const bool array = trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
    if (!object && !array)
        return false;
    QJsonParseError error{};
    QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace corvane::core
