// The batch-output reader: the grammar of header and rows, the client's escapes, and the typing
// of each field, with the printed text kept beside the typed value.
#include "core/database/mysql_output_parser.h"
#include "support/test_main.h"

#include <QTest>

using corvane::core::MySQLOutputParser;
using corvane::core::SqlRow;
using corvane::core::SqlValue;
using Kind = corvane::core::SqlValue::Kind;

namespace corvane::test {

namespace {

// Builds an expected string whose typed value differs from the printed text, as for a UUID or
// re-indented JSON.
SqlValue str(const QString &value, const QString &text)
{
    return SqlValue::string(value, text);
}

// Builds an expected string whose text() must match the value itself, so an escaped field is
// compared against its decoded form.
SqlValue str(const QString &value)
{
    return SqlValue::string(value);
}

// Builds an expected row by inserting each column name and value in the given order.
SqlRow row(std::initializer_list<std::pair<QString, SqlValue>> entries)
{
    SqlRow result;
    for (const auto &[name, value] : entries)
        result.insert(name, value);
    return result;
}

} // namespace

class TestMySQLOutputParser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the column name, the raw field, whether the column is NOT NULL, and the typed
    // value parseValue must return; kind, string form and printed text are all checked.
    void typesValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<SqlValue>("expected");

        const QString uuidHex = QStringLiteral("0x0123456789ABCDEF0123456789ABCDEF");
        // In a nullable column, \N, NULL and the empty field all become null, and the first two
        // keep what the client printed as their text.
        QTest::newRow("backslash N is null") << "name"
                                             << "\\N" << false << SqlValue::null("\\N");
        QTest::newRow("NULL is null") << "name"
                                      << "NULL" << false << SqlValue::null("NULL");
        QTest::newRow("empty is null") << "name"
                                       << "" << false << SqlValue::null();
        // For a NOT NULL column, null detection is off and the same fields come back as plain
        // strings.
        QTest::newRow("NULL in a NOT NULL column stays text") << "name"
                                                              << "NULL" << true << str("NULL");
        QTest::newRow("empty in a NOT NULL column stays text") << "name"
                                                               << "" << true << str("");
        // A 0x field of exactly one byte is read as hex: 0x00 and 0x01 become booleans, any other
        // single byte an integer (0x1F = 31, 0x0A = 10); two bytes or bad digits stay text.
        QTest::newRow("0x01 is true") << "data"
                                      << "0x01" << false << SqlValue::boolean(true, "0x01");
        QTest::newRow("0x00 is false") << "data"
                                       << "0x00" << false << SqlValue::boolean(false, "0x00");
        QTest::newRow("0x1F is 31") << "data"
                                    << "0x1F" << false << SqlValue::integer(31, "0x1F");
        QTest::newRow("0x0A is 10") << "data"
                                    << "0x0A" << false << SqlValue::integer(10, "0x0A");
        QTest::newRow("two bytes stay text") << "data"
                                             << "0x0102" << false << str("0x0102");
        QTest::newRow("bad hex stays text") << "data"
                                            << "0xZZ" << false << str("0xZZ");
        // Exactly 32 hex digits after 0x become a lowercase UUID in 8-4-4-4-12 groups, with the
        // raw hex kept as the printed text.
        QTest::newRow("32 hex digits are a UUID")
            << "id" << uuidHex << false << str("01234567-89ab-cdef-0123-456789abcdef", uuidHex);
        // JSON objects and arrays are re-indented two spaces per level with member order kept,
        // while the compact form stays as the text.
        QTest::newRow("JSON object re-indented, order kept")
            << "doc"
            << "{\"b\": 1, \"a\": [1, 2]}" << false
            << str("{\n  \"b\": 1,\n  \"a\": [\n    1,\n    2\n  ]\n}",
                   "{\"b\": 1, \"a\": [1, 2]}");
        QTest::newRow("JSON of one member over three lines")
            << "doc"
            << "{\"k\":\"v\"}" << false << str("{\n  \"k\": \"v\"\n}", "{\"k\":\"v\"}");
        // 12345678901234567 lies above 2^53, where a double can no longer hold every integer, so
        // the expected output shows numbers are carried over digit for digit.
        QTest::newRow("JSON integers stay integers")
            << "doc"
            << "[12345678901234567]" << false
            << str("[\n  12345678901234567\n]", "[12345678901234567]");
        QTest::newRow("braces that are not JSON stay text")
            << "doc"
            << "{not json}" << false << str("{not json}");
        // Boolean columns, named as in booleanColumns, map 1 and 0 to true and false; 2, or a name
        // differing only in case, stays text.
        QTest::newRow("boolean column 1") << "is_admin"
                                          << "1" << false << SqlValue::boolean(true, "1");
        QTest::newRow("boolean column 0") << "has_key"
                                          << "0" << false << SqlValue::boolean(false, "0");
        QTest::newRow("boolean column 2 stays text") << "is_admin"
                                                     << "2" << false << str("2");
        QTest::newRow("named boolean column") << "verified"
                                              << "1" << false << SqlValue::boolean(true, "1");
        QTest::newRow("names are case-sensitive") << "Is_admin"
                                                  << "1" << false << str("1");
        // Integer typing depends on the column name: count and total accept whole numbers
        // including negatives, yet 4.5, an id, a zip with leading zeros, a long decimal and a date
        // all keep their printed string.
        QTest::newRow("count is an integer") << "count"
                                             << "42" << false << SqlValue::integer(42, "42");
        QTest::newRow("negative total") << "total"
                                        << "-7" << false << SqlValue::integer(-7, "-7");
        QTest::newRow("total 4.5 stays text") << "total"
                                              << "4.5" << false << str("4.5");
        QTest::newRow("id stays text") << "id"
                                       << "1" << false << str("1");
        QTest::newRow("leading zeros kept") << "zip"
                                            << "02134" << false << str("02134");
        QTest::newRow("decimal kept as printed")
            << "amount"
            << "12345678901234567890.0123456789" << false << str("12345678901234567890.0123456789");
        QTest::newRow("date kept") << "created"
                                   << "2024-01-15 09:30:00" << false << str("2024-01-15 09:30:00");
        QTest::newRow("escapes decoded")
            << "body"
            << "tab\\there\\nline \\\\ nul\\0end" << false
            << str(QStringLiteral("tab\there\nline \\ nul") + QChar(0) + QStringLiteral("end"));
        // An escaped backslash before N decodes to the text \N and is not null, so null detection
        // looks at the raw field before decoding.
        QTest::newRow("escaped backslash N is text") << "name"
                                                     << "\\\\N" << false << str("\\N");
        QTest::newRow("unknown escape kept") << "name"
                                             << "a\\qb" << false << str("a\\qb");
        QTest::newRow("trailing spaces kept") << "name"
                                              << " x  " << false << str(" x  ");
        QTest::newRow("non-ASCII kept") << "name"
                                        << "é 日本 😀" << false << str("é 日本 😀");
    }

    void typesValues()
    {
        QFETCH(QString, column);
        QFETCH(QString, field);
        QFETCH(bool, notNull);
        QFETCH(SqlValue, expected);
        // Kind, string form and printed text are compared one by one, so a failure points at the
        // part that differs.
        const SqlValue value = MySQLOutputParser::parseValue(column, field, notNull);
        QCOMPARE(value.kind(), expected.kind());
        QCOMPARE(value.toString(), expected.toString());
        QCOMPARE(value.text(), expected.text());
    }

    void parsesOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<SqlRow>>("rows");

        // Output with no lines, or a header and no data, gives no rows.
        QTest::newRow("empty") << "" << QList<SqlRow>{};
        QTest::newRow("header only") << "id\tname\n" << QList<SqlRow>{};
        // Output of one column is read as a listing: the header line is dropped and each value is
        // stored under the key value as a plain string.
        QTest::newRow("one column lists values")
            << "Database\ninformation_schema\nmydb\n"
            << QList<SqlRow>{row({{"value", str("information_schema")}}),
                             row({{"value", str("mydb")}})};
        QTest::newRow("two columns")
            << "id\tname\n1\tZoz\n"
            << QList<SqlRow>{row({{"id", str("1")}, {"name", str("Zoz")}})};
        // A row with fewer fields than the header gets null for each missing column, and fields
        // beyond the header are dropped.
        QTest::newRow("short row padded with nulls")
            << "id\tname\tnote\n1\n"
            << QList<SqlRow>{
                   row({{"id", str("1")}, {"name", SqlValue::null()}, {"note", SqlValue::null()}})};
        QTest::newRow("extra fields ignored")
            << "id\tname\n1\ta\tb\n"
            << QList<SqlRow>{row({{"id", str("1")}, {"name", str("a")}})};
        // A line holding only a tab is a row of two empty fields, which become null in nullable
        // columns, not a skipped blank line.
        QTest::newRow("row of empty strings is a row")
            << "a\tb\n\t\n1\t2\n"
            << QList<SqlRow>{row({{"a", SqlValue::null()}, {"b", SqlValue::null()}}),
                             row({{"a", str("1")}, {"b", str("2")}})};
        QTest::newRow("trailing spaces of the last row kept")
            << "a\tb\nx\ty  \n"
            << QList<SqlRow>{row({{"a", str("x")}, {"b", str("y  ")}})};
        // Lines whose content looks like client warnings are still data rows.
        QTest::newRow("rows mentioning warnings kept")
            << "id\tmessage\n1\t[Warning] disk\n2\tUsing a password\n"
            << QList<SqlRow>{row({{"id", str("1")}, {"message", str("[Warning] disk")}}),
                             row({{"id", str("2")}, {"message", str("Using a password")}})};
        // Lines are split on real tabs before escapes are decoded, so \t stays inside one field
        // and becomes a tab afterwards; header names are decoded the same way.
        QTest::newRow("escaped tab does not split")
            << "a\tb\nx\\ty\tz\n"
            << QList<SqlRow>{row({{"a", str("x\ty")}, {"b", str("z")}})};
        QTest::newRow("escaped names decoded")
            << "a\\tb\tc\n1\t2\n"
            << QList<SqlRow>{row({{"a\tb", str("1")}, {"c", str("2")}})};
        // Repeated header names leave one key, holding the value of the later column.
        QTest::newRow("duplicate names: the later wins") << "x\tx\n1\t2\n"
                                                         << QList<SqlRow>{row({{"x", str("2")}})};
        // The tab-free noise line before a tabbed header is skipped instead of being taken as a
        // one-column header.
        QTest::newRow("lines before the header ignored")
            << "noise\nid\tname\n1\ta\n"
            << QList<SqlRow>{row({{"id", str("1")}, {"name", str("a")}})};
        // In a listing an empty line is an empty string, not null.
        QTest::newRow("one column of an empty string")
            << "Database\n\nmydb\n"
            << QList<SqlRow>{row({{"value", str("")}}), row({{"value", str("mydb")}})};
    }

    void parsesOutput()
    {
        QFETCH(QString, output);
        QFETCH(QList<SqlRow>, rows);
        QCOMPARE(MySQLOutputParser::parseOutput(output), rows);
    }

    void notNullColumnsAreNeverNull()
    {
        // The second argument names the NOT NULL columns: k keeps NULL and the empty field as
        // strings, while v in the same rows becomes null, keeping NULL as its printed text.
        const auto rows = MySQLOutputParser::parseOutput(QStringLiteral("k\tv\nNULL\tNULL\n\t\n"),
                                                         {QStringLiteral("k")});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("k"), str("NULL"));
        QVERIFY(rows.at(0).value("v").isNull());
        QCOMPARE(rows.at(0).value("v").text(), QStringLiteral("NULL"));
        QCOMPARE(rows.at(1).value("k"), str(""));
        QVERIFY(rows.at(1).value("v").isNull());
    }

    // A table of one column keeps its name and typing, unlike a listing of names.
    void namedSingleColumn()
    {
        // With SingleColumn::named the header count becomes the key and values are typed by it, so
        // 5 is an integer and the empty line is null rather than the empty string a listing would
        // give.
        const auto rows = MySQLOutputParser::parseOutput(
            QStringLiteral("count\n5\n\nNULL\n"), {}, MySQLOutputParser::SingleColumn::named);
        QCOMPARE(rows,
                 (QList<SqlRow>{row({{"count", SqlValue::integer(5, "5")}}),
                                row({{"count", SqlValue::null()}}),
                                row({{"count", SqlValue::null("NULL")}})}));
    }

    void booleanColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("boolean");
        // Accepted names are deleted, active, enabled and verified, alone or after is_, plus any
        // name starting with is_ or has_; matching is case-sensitive and needs the underscore.
        for (const char *name : {"is_deleted",
                                 "is_active",
                                 "is_enabled",
                                 "is_verified",
                                 "deleted",
                                 "active",
                                 "enabled",
                                 "verified",
                                 "is_x",
                                 "has_y"})
            QTest::newRow(name) << name << true;
        // Active fails on case, isactive and hasy on the missing underscore, and X_is_ because is_
        // must come first.
        for (const char *name : {"Active", "isactive", "hasy", "status", "X_is_"})
            QTest::newRow(name) << name << false;
    }

    void booleanColumns()
    {
        QFETCH(QString, column);
        QFETCH(bool, boolean);
        QCOMPARE(MySQLOutputParser::isBooleanColumn(column), boolean);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestMySQLOutputParser)
#include "tst_mysql_output_parser.moc"
