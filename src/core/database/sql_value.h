#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <variant>

namespace corvane::core {

// One cell of a result: null, a boolean, a 64-bit integer or a string, typed from what the
// client printed. The printed text is kept beside the typed value because typing loses
// information: the string "NULL" and a NULL print alike, "02134" is not the integer 2134, and
// a key must be matched by what the server holds, not by what it was typed as.
class SqlValue final
{
public:
    enum class Kind { null, boolean, integer, string };

    SqlValue() = default;
    static SqlValue null(QString text = {});
    static SqlValue boolean(bool value, QString text);
    static SqlValue integer(qint64 value, QString text);
    static SqlValue string(QString value, QString text);
    // A string whose printed text is itself.
    static SqlValue string(QString value);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool toBool() const;
    qint64 toInteger() const;
    // The string, or the value written as text: "" for null, "true"/"false", decimal digits.
    QString toString() const;
    // What the client printed, its escapes decoded.
    const QString &text() const { return m_text; }

    friend bool operator==(const SqlValue &a, const SqlValue &b)
    {
        return a.m_value == b.m_value && a.m_text == b.m_text;
    }

private:
    std::variant<std::monostate, bool, qint64, QString> m_value;
    QString m_text;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::SqlValue)
