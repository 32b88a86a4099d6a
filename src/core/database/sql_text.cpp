#include "core/database/sql_text.h"

#include "core/app/failure.h"
#include "core/database/sql_number.h"
#include "core/database/sql_value.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace corvane::core {

namespace {

// Text that reads the same whatever the server's sql_mode when written between quotes with
// only the quotes doubled: no backslash, which NO_BACKSLASH_ESCAPES keeps as a character and the
// default mode reads as an escape, and no control character but tab and line feed. The client
// reads statements line by line and drops a carriage return before a line feed, and the other
// controls could not be seen where a statement is shown.
bool quotesPlainly(const QString &text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\t' || unit == u'\n')
            continue;
        if (unit == u'\\' || unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            return false;
    }
    return true;
}

// The text's UTF-8 bytes as a hexadecimal string literal of that character set, which every
// sql_mode reads alike.
QString hexLiteral(const QString &text)
{
    return QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(text.toUtf8().toHex().toUpper())
           + QLatin1Char('\'');
}

QString quoted(const QString &text, QChar quote)
{
    if (!quotesPlainly(text))
        return hexLiteral(text);
    QString escaped = text;
    escaped.replace(quote, QString(2, quote));
    return quote + escaped + quote;
}

nlohmann::ordered_json toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = toJson(it.value());
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            array.push_back(toJson(element));
        return array;
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        if (!value.isValid() || value.isNull())
            return nullptr;
        return value.toString().toStdString();
    }
}

QString numberText(double number)
{
    if (!std::isfinite(number))
        throw Failure(QStringLiteral("%1 cannot be stored in a database").arg(number));
    // The shortest text that reads back as the same number.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString SqlText::identifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QString SqlText::stringLiteral(const QString &text)
{
    return quoted(text, QLatin1Char('\''));
}

QString SqlText::doubleQuoted(const QString &text)
{
    return quoted(text, QLatin1Char('"'));
}

QString SqlText::valueLiteral(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<SqlNumber>()) {
        const QString text = value.value<SqlNumber>().text;
        if (!SqlNumber::isNumber(text))
            throw Failure(QStringLiteral("%1 is not a number").arg(text));
        return text;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDateTime:
        return stringLiteral(value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return stringLiteral(QString::fromStdString(toJson(value).dump()));
    default:
        return stringLiteral(value.toString());
    }
}

QString SqlText::keyLiteral(const QString &dataType, const SqlValue &cell)
{
    if (cell.isNull())
        return QStringLiteral("NULL");
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9a-fA-F]+$"));
    static const QRegularExpression binaryType(
        QStringLiteral("^(binary|varbinary|bit|tinyblob|blob|mediumblob|longblob)$"));
    if (binaryType.match(dataType.toLower()).hasMatch() && hex.match(cell.text()).hasMatch())
        return cell.text();
    // BIT columns are read through a cast to a number; a quoted digit would be compared as
    // the bits of its character.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (dataType.compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0
        && digits.match(cell.text()).hasMatch())
        return cell.text();
    return stringLiteral(cell.text());
}

} // namespace corvane::core
