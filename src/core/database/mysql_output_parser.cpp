/*
 * Turns the tab-separated text the mysql client prints into rows of typed values. parseOutput
 * finds the header, splits each later line into fields and passes each one to parseValue.
 * parseValue decodes the client's backslash escapes, then tries null, 0x hexadecimal, JSON,
 * boolean and integer in that order before falling back to a string. The boolean and integer
 * guesses depend only on the column's name, so a value's kind changes with what its column is
 * called.
 */
#include "core/database/mysql_output_parser.h"

#include "core/database/database_log.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace corvane::core {

namespace {

// Column name for each row when the output has no tab-separated header.
const QString noValueColumn = QStringLiteral("value");

// Exact, case-sensitive names, so a column called row_count or Count keeps its values as strings.
bool isNumericColumn(const QString &column)
{
    static const QSet<QString> names{QStringLiteral("version"),
                                     QStringLiteral("user_id"),
                                     QStringLiteral("local_id"),
                                     QStringLiteral("count"),
                                     QStringLiteral("total"),
                                     QStringLiteral("size"),
                                     QStringLiteral("order"),
                                     QStringLiteral("position"),
                                     QStringLiteral("rank")};
    return names.contains(column);
}

std::optional<qint64> decimalInteger(const QString &text)
{
    // Only an optional sign and digits pass; ok still catches overflow, so twenty digits give no
    // value.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Binary data and BIT values, printed as 0x and hexadecimal digits.
std::optional<SqlValue> hexValue(const QString &text)
{
    // 0x is matched in either case and the digits are lowercased, so 0X0A and 0x0a give the same
    // value.
    if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString hex = text.mid(2).toLower();
    // One byte of 00 or 01 becomes a boolean and any other single byte becomes its number, so 0x0A
    // gives 10.
    if (hex == QLatin1String("00"))
        return SqlValue::boolean(false, text);
    if (hex == QLatin1String("01"))
        return SqlValue::boolean(true, text);
    if (hex.size() == 2) {
        bool ok = false;
        const int number = hex.toInt(&ok, 16);
        if (ok)
            return SqlValue::integer(number, text);
    }
    // Thirty-two digits are regrouped 8-4-4-4-12 with dashes; any other length stays as printed.
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{32}$"));
    if (uuid.match(hex).hasMatch())
        return SqlValue::string(hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-')
                                    + hex.mid(12, 4) + QLatin1Char('-') + hex.mid(16, 4)
                                    + QLatin1Char('-') + hex.mid(20, 12),
                                text);
    return SqlValue::string(text, text);
}

void logFirstRow(const SqlRow &row)
{
    qCDebug(lcDatabase) << "First row:";
    for (qsizetype i = 0; i < row.size(); ++i) {
        QString shown = row.at(i).toString();
        if (row.at(i).kind() == SqlValue::Kind::string && shown.size() > 120)
            shown = shown.left(120) + QStringLiteral("…");
        qCDebug(lcDatabase).noquote() << QStringLiteral("  %1: %2").arg(row.columns().at(i), shown);
    }
}

} // namespace

// A backslash that ends the field is copied as is, which keeps field.at(++i) inside the string; an
// unknown pair such as \x stays as both characters.
QString MySQLOutputParser::decodeEscapes(const QString &field)
{
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            decoded.append(c);
            continue;
        }
        const QChar next = field.at(++i);
        if (next == QLatin1Char('n'))
            decoded.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            decoded.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('0'))
            decoded.append(QChar(0));
        else if (next == QLatin1Char('\\'))
            decoded.append(QLatin1Char('\\'));
        else
            decoded.append(c).append(next); // not an escape the client writes: kept as printed
    }
    return decoded;
}

// Every fixed name starting with is_ is already caught by the prefix test, so the set adds only
// the four bare names; the match is case-sensitive.
bool MySQLOutputParser::isBooleanColumn(const QString &column)
{
    static const QSet<QString> names{QStringLiteral("is_deleted"),
                                     QStringLiteral("is_active"),
                                     QStringLiteral("is_enabled"),
                                     QStringLiteral("is_verified"),
                                     QStringLiteral("deleted"),
                                     QStringLiteral("active"),
                                     QStringLiteral("enabled"),
                                     QStringLiteral("verified")};
    return names.contains(column) || column.startsWith(QLatin1String("is_"))
           || column.startsWith(QLatin1String("has_"));
}

// Returns no value for text that does not parse; a throw from dump is caught and also gives no
// value.
std::optional<QString> MySQLOutputParser::reindentJson(const QString &text)
{
    // ordered_json keeps the members in the order the server stored them, and integers stay
    // integers.
    const QByteArray utf8 = text.toUtf8();
    const auto parsed = nlohmann::ordered_json::parse(utf8.constData(),
                                                      utf8.constData() + utf8.size(),
                                                      nullptr,
                                                      /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    try {
        return QString::fromStdString(parsed.dump(2));
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

// The null test looks at the raw field before decoding, and only for columns outside notNull; in
// those columns \N, NULL or an empty field are parsed like any other text.
SqlValue MySQLOutputParser::parseValue(const QString &column, const QString &field, bool notNull)
{
    const QString text = decodeEscapes(field);
    if (!notNull
        && (field == QLatin1String("\\N") || field == QLatin1String("NULL") || field.isEmpty()))
        return SqlValue::null(text);
    if (auto hex = hexValue(text))
        return *hex;
    // Only text bracketed as an object or array is tried as JSON, and a successful parse stores it
    // indented by two spaces.
    if ((text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        || (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))) {
        if (auto json = reindentJson(text))
            return SqlValue::string(*json, text);
    }
    // On such a column only 1 and 0 become booleans; 2 goes on to the integer and string checks.
    if (isBooleanColumn(column)) {
        if (text == QLatin1String("1"))
            return SqlValue::boolean(true, text);
        if (text == QLatin1String("0"))
            return SqlValue::boolean(false, text);
    }
    if (isNumericColumn(column)) {
        if (const auto number = decimalInteger(text))
            return SqlValue::integer(*number, text);
    }
    return SqlValue::string(text, text);
}

QList<SqlRow> MySQLOutputParser::parseOutput(const QString &text,
                                             const QSet<QString> &notNull,
                                             SingleColumn singleColumn)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Every line the client prints ends with a line feed; only that last, empty piece is not a
    // line. Anything else, blank or not, is data.
    if (lines.last().isEmpty())
        lines.removeLast();

    // Lines above the first tab-holding line are skipped.
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1Char('\t'))) {
            header = i;
            break;
        }
    }

    // With SingleColumn::named, tab-less output still takes its first line as the header, so its
    // rows are typed under that name; otherwise each line below it becomes a plain string under
    // value.
    if (header < 0 && singleColumn == SingleColumn::named && !lines.isEmpty())
        header = 0;
    QList<SqlRow> rows;
    if (header < 0) {
        // One column: the first line names it and each later line is one row.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            SqlRow row;
            row.insert(noValueColumn, SqlValue::string(decodeEscapes(lines.at(i))));
            rows.append(std::move(row));
        }
        return rows;
    }

    QStringList names = lines.at(header).split(QLatin1Char('\t'));
    for (QString &name : names)
        name = decodeEscapes(name);
    qCDebug(lcDatabase) << "Headers:" << names;
    rows.reserve(lines.size() - header - 1);
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        // Fields past the last header name are dropped.
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        SqlRow row;
        for (qsizetype c = 0; c < names.size(); ++c) {
            const QString &name = names.at(c);
            // A missing field was never printed: it has no value, whatever the column allows.
            if (c >= fields.size())
                row.insert(name, SqlValue::null());
            else
                row.insert(name, parseValue(name, fields.at(c), notNull.contains(name)));
        }
        rows.append(std::move(row));
    }
    // The first row is logged only when at least one row came back.
    if (!rows.isEmpty())
        logFirstRow(rows.first());
    return rows;
}

} // namespace corvane::core
