// The exact text of every statement the browser sends, how names and values are written into
// it, and the command line that carries it to the remote client.
#include "core/app/failure.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/schema_statements.h"
#include "core/database/sql_text.h"
#include "core/database/table_filter.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using corvane::core::CommandResult;
using corvane::core::KeyColumns;
using corvane::core::MySQLLogin;
using corvane::core::MySQLOverSSHService;
using corvane::core::RecordValues;
using corvane::core::SchemaStatements;
using corvane::core::SqlRow;
using corvane::core::SqlText;
using corvane::core::SqlValue;
using corvane::core::TableFilter;

// Registering these types lets QFETCH carry a MySQLLogin and a KeyColumns through the data rows of
// commandLines and keylessWritesAreRefused.
Q_DECLARE_METATYPE(corvane::core::MySQLLogin)
Q_DECLARE_METATYPE(corvane::core::KeyColumns)

namespace corvane::test {

// Each X_data slot builds named rows of input and exact expected text, and the matching X slot
// fetches one row at a time and compares, so every expected string here is matched character by
// character, spaces and line breaks included.
class TestSchemaStatements final : public QObject
{
    Q_OBJECT

private:
    // One row serves the update, delete and keyless tests, and the expected statements show which
    // of a value's two texts ends up in a WHERE clause.
    static SqlRow keyRow()
    {
        SqlRow row;
        // Column `a` is declared int in the composite-key case yet is compared with the quoted
        // text '1', so key values keep the form they were given.
        row.insert(QStringLiteral("a"), SqlValue::string("1"));
        row.insert(QStringLiteral("b"), SqlValue::string("02"));
        // The second text is the printed hex form; the binary-key update writes it bare, as 0x…,
        // rather than quoting the first text.
        row.insert(QStringLiteral("id"),
                   SqlValue::string("01234567-89ab-cdef-0123-456789abcdef",
                                    "0x0123456789ABCDEF0123456789ABCDEF"));
        // The delete writes this as a bare 1, taken from the printed text.
        row.insert(QStringLiteral("flag"), SqlValue::boolean(true, "1"));
        // A value whose text reads NULL is written as the quoted string 'NULL' in the delete, not
        // as the keyword.
        row.insert(QStringLiteral("name"), SqlValue::string("NULL", "NULL"));
        // A real null key value is written as the bare keyword, giving `gone` = NULL in the delete
        // text.
        row.insert(QStringLiteral("gone"), SqlValue::null());
        // The single quote in the column name needs nothing inside backticks, while the value
        // holds a quote and a backslash and so is written as hex bytes.
        row.insert(QStringLiteral("o'k"), SqlValue::string("it's \\ here"));
        return row;
    }

    // Rows as SHOW FULL COLUMNS prints them.
    static QList<SqlRow> fullColumns()
    {
        // Only Field and Type are filled, which is all the search needs: the json type is what
        // makes `doc` be cast to CHAR.
        QList<SqlRow> rows;
        for (const auto &[field, type] : {std::pair{"id", "int(11)"}, std::pair{"doc", "json"}}) {
            SqlRow row;
            row.insert(QStringLiteral("Field"), SqlValue::string(QString::fromLatin1(field)));
            row.insert(QStringLiteral("Type"), SqlValue::string(QString::fromLatin1(type)));
            rows.append(row);
        }
        return rows;
    }

private Q_SLOTS:
    // The statements are built here, when rows are made, so a throw in a builder fails the whole
    // data slot rather than one row.
    void statementTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");

        // The expected select list traces each type: json is cast to CHAR, tinyint(1) and
        // tinyint(4) to SIGNED, tinyint unsigned and bit(1) to UNSIGNED, the rest are named bare,
        // the backtick is doubled, and the blank name "  " is left out entirely.
        const QList<SchemaStatements::ColumnType> columns{
            {"id", "int(11)"},
            {"doc", "json"},
            {"is_active", "tinyint(1)"},
            {"small", "tinyint(4)"},
            {"level", "tinyint(3) unsigned"},
            {"flag", "bit(1)"},
            {"price", "decimal(10,2)"},
            {"mood", "enum('a','b')"},
            {"we`ird", "varchar(10)"},
            {"  ", "int"},
        };
        // The insert keeps this order, and each value shows one rule: text with a backslash
        // becomes hex, a bool becomes 1, an invalid QVariant becomes NULL, a date-time becomes
        // quoted ISO text with milliseconds, and a map becomes compact quoted JSON.
        const RecordValues values{
            {"name", QStringLiteral("it's a \\ test")},
            {"n", 42},
            {"r", 2.5},
            {"ok", true},
            {"none", QVariant()},
            {"at", QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0, 250))},
            {"doc", QVariantMap{{"k", QVariantList{1, "two"}}}},
        };

        QTest::newRow("databases") << SchemaStatements::showDatabases() << "SHOW DATABASES";
        QTest::newRow("database") << SchemaStatements::selectDatabase() << "SELECT DATABASE()";
        // A backtick inside an identifier is doubled, so new`db is written as `new``db`.
        QTest::newRow("create") << SchemaStatements::createDatabase("new`db")
                                << "CREATE DATABASE IF NOT EXISTS `new``db`";
        QTest::newRow("tables") << SchemaStatements::tables()
                                << "SELECT\n"
                                   "TABLE_NAME,\n"
                                   "COALESCE(TABLE_COMMENT, '') AS TABLE_COMMENT,\n"
                                   "COALESCE(TABLE_ROWS,    0)  AS TABLE_ROWS,\n"
                                   "COALESCE(DATA_LENGTH,   0)  AS DATA_LENGTH,\n"
                                   "COALESCE(ENGINE,       '')  AS ENGINE\n"
                                   "FROM information_schema.TABLES\n"
                                   "WHERE TABLE_SCHEMA = DATABASE()\n"
                                   "ORDER BY TABLE_NAME";
        // A hyphen stays inside backticks; the name is neither rejected nor changed.
        QTest::newRow("describe keeps a hyphen")
            << SchemaStatements::describe("user-data") << "DESCRIBE `user-data`";
        QTest::newRow("full columns") << SchemaStatements::fullColumns("données_日本")
                                      << "SHOW FULL COLUMNS FROM `données_日本`";
        // Here the table name is a string literal compared with TABLE_NAME, not an identifier, so
        // it takes single quotes.
        QTest::newRow("primary key")
            << SchemaStatements::primaryKey("user-data")
            << "SELECT COLUMN_NAME\nFROM information_schema.COLUMNS\n"
               "WHERE TABLE_SCHEMA = DATABASE()\nAND TABLE_NAME   = 'user-data'\n"
               "AND COLUMN_KEY   = 'PRI'\nLIMIT 1";
        // A name with a quote and a backslash takes the same hex form that valueLiteral uses.
        QTest::newRow("primary key of a quoted name")
            << SchemaStatements::primaryKey("it's\\")
            << "SELECT COLUMN_NAME\nFROM information_schema.COLUMNS\n"
               "WHERE TABLE_SCHEMA = DATABASE()\nAND TABLE_NAME   = _utf8mb4 X'697427735C'\n"
               "AND COLUMN_KEY   = 'PRI'\nLIMIT 1";
        // Unlike primaryKey, which stops at LIMIT 1, this returns every key column in table order,
        // so composite keys come back whole.
        QTest::newRow("key columns")
            << SchemaStatements::primaryKeyColumns("t")
            << "SELECT COLUMN_NAME, DATA_TYPE\nFROM information_schema.COLUMNS\n"
               "WHERE TABLE_SCHEMA = DATABASE()\nAND TABLE_NAME   = 't'\n"
               "AND COLUMN_KEY   = 'PRI'\nORDER BY ORDINAL_POSITION";
        // The search text is wrapped in % on each side and its double quotes are doubled, the %
        // already in it is left as it is, and one LIKE per column is joined with OR.
        QTest::newRow("search in every column")
            << TableFilter::search(fullColumns(), QStringLiteral("50% \"off\""))
            << "`id` LIKE \"%50% \"\"off\"\"%\" OR "
               "CAST(`doc` AS CHAR) LIKE \"%50% \"\"off\"\"%\"";
        QTest::newRow("order ascending") << TableFilter::order("we`ird", true) << "`we``ird` ASC";
        QTest::newRow("order descending") << TableFilter::order("a", false) << "`a` DESC";
        // An empty column name gives an empty order clause, not a bare ASC or DESC.
        QTest::newRow("no order") << TableFilter::order("", false) << "";
        QTest::newRow("count") << SchemaStatements::rowCount("t", std::nullopt)
                               << "SELECT COUNT(*) FROM `t`";
        // An empty QString and std::nullopt both leave out the WHERE clause.
        QTest::newRow("count with an empty filter")
            << SchemaStatements::rowCount("t", QString()) << "SELECT COUNT(*) FROM `t`";
        QTest::newRow("count filtered") << SchemaStatements::rowCount("t", "`a` = \"1\"")
                                        << "SELECT COUNT(*) FROM `t` WHERE `a` = \"1\"";
        QTest::newRow("select list")
            << SchemaStatements::selectList(columns)
            << "`id`, CAST(`doc` AS CHAR) AS `doc`, CAST(`is_active` AS SIGNED) AS `is_active`, "
               "CAST(`small` AS SIGNED) AS `small`, CAST(`level` AS UNSIGNED) AS `level`, "
               "CAST(`flag` AS UNSIGNED) AS `flag`, `price`, `mood`, `we``ird`";
        QTest::newRow("no columns select all") << SchemaStatements::selectList({}) << "*";
        // The offset is page size times page index: 20 × 3 = 60, so index 3 is the fourth page.
        QTest::newRow("fourth page") << SchemaStatements::selectPage("*", "t", {}, {}, 20, 3)
                                     << "SELECT * FROM `t` LIMIT 20 OFFSET 60";
        // The filter and order texts are placed as given, and index 0 still writes OFFSET 0.
        QTest::newRow("page filtered and ordered")
            << SchemaStatements::selectPage("`a`", "user-data", "`a` > \"1\"", "`a` DESC", 50, 0)
            << "SELECT `a` FROM `user-data` WHERE `a` > \"1\" ORDER BY `a` DESC LIMIT 50 OFFSET 0";
        QTest::newRow("insert")
            << SchemaStatements::insert("user-data", values)
            << "INSERT INTO `user-data` (`name`, `n`, `r`, `ok`, `none`, `at`, `doc`) VALUES "
               "(_utf8mb4 X'697427732061205C2074657374', 42, 2.5, 1, NULL, "
               "'2024-01-15T09:30:00.250', "
               "'{\"k\":[1,\"two\"]}')";
        // SET values go through valueLiteral, key columns are joined with AND in key order, and
        // LIMIT 1 keeps a duplicated key to a single row; the trailing SELECT ROW_COUNT() AS
        // affected reports how many rows changed.
        QTest::newRow("update by a composite key")
            << SchemaStatements::update("t",
                                        {{"note", QStringLiteral("x")}},
                                        KeyColumns{{"a", "int"}, {"b", "varchar"}},
                                        keyRow())
            << "UPDATE `t` SET `note` = 'x' WHERE `a` = '1' AND `b` = '02' LIMIT 1;\n"
               "SELECT ROW_COUNT() AS affected";
        QTest::newRow("update by a binary key")
            << SchemaStatements::update("t", {{"n", 1}}, KeyColumns{{"id", "binary"}}, keyRow())
            << "UPDATE `t` SET `n` = 1 WHERE `id` = 0x0123456789ABCDEF0123456789ABCDEF LIMIT 1;\n"
               "SELECT ROW_COUNT() AS affected";
        // Key order decides the order of the AND terms, whatever order the row holds its values
        // in.
        QTest::newRow("delete by printed texts")
            << SchemaStatements::remove(
                   "user-data",
                   KeyColumns{
                       {"flag", "bit"}, {"name", "varchar"}, {"o'k", "text"}, {"gone", "int"}},
                   keyRow())
            << "DELETE FROM `user-data` WHERE `flag` = 1 AND `name` = 'NULL' AND "
               "`o'k` = _utf8mb4 X'69742773205C2068657265' AND `gone` = NULL LIMIT 1;\n"
               "SELECT ROW_COUNT() AS affected";
    }

    void statementTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(sql, expected);
    }

    // Both cases leave nothing to put in a WHERE clause: one has no key columns, the other names a
    // column the row lacks.
    void keylessWritesAreRefused_data()
    {
        QTest::addColumn<KeyColumns>("key");
        QTest::newRow("no key") << KeyColumns{};
        QTest::newRow("key column missing from the row") << KeyColumns{{"absent", "int"}};
    }

    // Both writers must throw core::Failure rather than emit a statement without a key condition.
    void keylessWritesAreRefused()
    {
        QFETCH(KeyColumns, key);
        QVERIFY_THROWS_EXCEPTION(core::Failure, SchemaStatements::remove("t", key, keyRow()));
        QVERIFY_THROWS_EXCEPTION(core::Failure,
                                 SchemaStatements::update("t", {{"a", 1}}, key, keyRow()));
    }

    void valueLiterals_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null") << QVariant() << "NULL";
        QTest::newRow("true") << QVariant(true) << "1";
        QTest::newRow("false") << QVariant(false) << "0";
        // -9007199254740993 lies past 2^53 = 9007199254740992, so the exact digits prove the
        // integer is printed from qint64 and never passes through double.
        QTest::newRow("integer") << QVariant(qint64(-9007199254740993)) << "-9007199254740993";
        // The shortest form that reads back the same value is expected, not a seventeen-digit
        // expansion.
        QTest::newRow("real") << QVariant(0.1) << "0.1";
        // With no backslash present, a single quote is doubled and the text stays readable.
        QTest::newRow("quote doubled") << QVariant(QStringLiteral("O'Brien")) << "'O''Brien'";
        // A backslash reads differently with and without NO_BACKSLASH_ESCAPES: such text is
        // written as its UTF-8 bytes, which every sql_mode reads alike.
        QTest::newRow("trailing backslash")
            << QVariant(QStringLiteral("C:\\")) << "_utf8mb4 X'433A5C'";
        QTest::newRow("backslash before quote")
            << QVariant(QStringLiteral("\\'")) << "_utf8mb4 X'5C27'";
        QTest::newRow("Windows path")
            << QVariant(QStringLiteral("C:\\temp\\new")) << "_utf8mb4 X'433A5C74656D705C6E6577'";
        QTest::newRow("non-ASCII with a backslash")
            << QVariant(QStringLiteral("é\\日")) << "_utf8mb4 X'C3A95CE697A5'";
        // The client drops a carriage return before a line feed as it reads the statement.
        QTest::newRow("carriage return")
            << QVariant(QStringLiteral("a\r\nb")) << "_utf8mb4 X'610D0A62'";
        // The NUL inside the text is a reason to switch to hex as well; fromUtf8 with length 5
        // keeps the NUL and the x after it.
        QTest::newRow("NUL") << QVariant(QString::fromUtf8("nul\0x", 5))
                             << "_utf8mb4 X'6E756C0078'";
        QTest::newRow("non-ASCII stays readable")
            << QVariant(QStringLiteral("naïve 日本 😀")) << "'naïve 日本 😀'";
        // A list becomes compact JSON inside single quotes, with the invalid QVariant as null.
        QTest::newRow("list") << QVariant(QVariantList{1, true, QVariant()}) << "'[1,true,null]'";
        // A line feed and a -- comment marker stay inside plain quotes; only the carriage return
        // case above switches to hex.
        QTest::newRow("text keeps line feeds")
            << QVariant(QStringLiteral("a\n  -- b")) << "'a\n  -- b'";
    }

    void valueLiterals()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(SqlText::valueLiteral(value), literal);
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }

    // SQL has no literal for NaN or either infinity, so valueLiteral must throw instead of writing
    // one.
    void nonFiniteNumbersAreRefused()
    {
        QFETCH(double, number);
        QVERIFY_THROWS_EXCEPTION(core::Failure, SqlText::valueLiteral(number));
    }

    // Double quotes are doubled and % is kept; adding a backslash falls back to the same hex form
    // valueLiteral uses.
    void doubleQuoted()
    {
        QCOMPARE(SqlText::doubleQuoted(QStringLiteral("say \"hi\" 50%")),
                 QStringLiteral("\"say \"\"hi\"\" 50%\""));
        QCOMPARE(SqlText::doubleQuoted(QStringLiteral("say \"hi\" \\ 50%")),
                 QStringLiteral("_utf8mb4 X'7361792022686922205C20353025'"));
    }

    void commandLines_data()
    {
        QTest::addColumn<MySQLLogin>("login");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("client");

        // These fixed options follow the login and database arguments in every command.
        const QString tail = QStringLiteral(
            "--default-character-set=utf8mb4 --connect-timeout=10 --batch --binary-as-hex");
        // An empty host becomes "localhost", an unset port becomes 3306, and an empty database
        // adds no -D.
        QTest::newRow("defaults") << MySQLLogin{{}, {}, "root", "secret"} << ""
                                  << "mysql --defaults-extra-file=/dev/fd/3 -h \"localhost\" "
                                     "-P 3306 -u \"root\" "
                                         + tail;
        QTest::newRow("database and odd names")
            << MySQLLogin{"db.local", 3307, "a\"b$c`d\\e'f", "hunter2"} << "  my \"db\"  "
            << "mysql --defaults-extra-file=/dev/fd/3 -h \"db.local\" -P 3307 "
               "-u \"a\\\"b\\$c\\`d\\\\e'\\''f\" -D \"my \\\"db\\\"\" "
                   + tail;
    }

    // The client's arguments, in a script that takes the option file's lines off standard input
    // and leaves the rest, the statement, to the client.
    void commandLines()
    {
        QFETCH(MySQLLogin, login);
        QFETCH(QString, database);
        QFETCH(QString, client);
        // The outer 4<&0 saves standard input on descriptor 4; the script reads two lines from it,
        // pipes them to the client's descriptor 3, and then points the client's standard input
        // back at 4, so the client reads only what comes after those lines.
        const QString built = MySQLOverSSHService::buildMySQLCommand(login, database);
        QCOMPARE(built,
                 QStringLiteral("sh -c 'IFS= read -r group && IFS= read -r password && "
                                "{ printf \"%s\\n%s\\n\" \"$group\" \"$password\" | ")
                     + client + QStringLiteral(" 3<&0 <&4 4<&-; } 4<&0'"));
        // The password has to stay out of the command line, where any process listing would show
        // it.
        QVERIFY(!built.contains(login.password));
    }

    // Run by a real sh against a stand-in for the client: the client gets exactly the option
    // file on descriptor 3 and exactly the statement on standard input, and neither is an
    // argument of any process.
    void commandPassesOptionsAndStatementApart()
    {
        QTemporaryDir bin;
        QFile fake(bin.filePath(QStringLiteral("mysql")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The fake client records its arguments, everything on descriptor 3 and everything on
        // standard input, each in its own file beside itself.
        fake.write("#!/bin/sh\n"
                   "printf 'args:%s\\n' \"$*\" >\"$0.args\"\n"
                   "cat /dev/fd/3 >\"$0.options\"\n"
                   "cat >\"$0.statement\"\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // Quote, hash, backslash, dollar, single quote and a trailing line feed each test the
        // quoting of the option file.
        const QString password = QStringLiteral(" o\"d # \\ $ 'pw\n");
        // Quotes, a comment line and two statements check that the statement arrives untouched
        // after the option lines.
        const QString sql = QStringLiteral("SELECT 'it''s', \"two\"\n-- line\n;\nSELECT 2");
        const MySQLLogin login{QStringLiteral("h'o$st"), 3307, QStringLiteral("u`ser"), password};
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Putting the temporary directory first in PATH makes mysql resolve to the fake script.
        environment.insert(QStringLiteral("PATH"),
                           bin.path() + QLatin1Char(':')
                               + environment.value(QStringLiteral("PATH")));
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     MySQLOverSSHService::buildMySQLCommand(login, QStringLiteral("d b"))});
        QVERIFY(shell.waitForStarted());
        shell.write(MySQLOverSSHService::clientInput(password, sql));
        // Closing the write channel gives the fake's cat an end of input; without it the shell
        // would wait forever.
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);

        // A missing file reads as "(missing)", so a failed comparison shows which output the fake
        // never wrote.
        const auto read = [&bin](const char *suffix) {
            QFile file(bin.filePath(QStringLiteral("mysql.") + QLatin1String(suffix)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
        };
        QCOMPARE(read("options"), MySQLOverSSHService::clientOptions(password));
        QCOMPARE(read("statement"), sql.toUtf8());
        // $* joins the arguments after the shell has removed its quoting, which shows each value
        // arrives as given and that the password is not among them.
        QCOMPARE(read("args"),
                 QByteArray("args:--defaults-extra-file=/dev/fd/3 -h h'o$st -P 3307 -u u`ser "
                            "-D d b --default-character-set=utf8mb4 --connect-timeout=10 "
                            "--batch --binary-as-hex\n"));
    }

    void clientOptions_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("options");
        // The value goes into double quotes inside a [client] group.
        QTest::newRow("plain") << "secret" << QByteArray("[client]\npassword=\"secret\"\n");
        // An empty password is written with no quotes at all.
        QTest::newRow("empty") << "" << QByteArray("[client]\npassword=\n");
        QTest::newRow("odd") << " o\"d # \\ $ 'pw"
                             << QByteArray("[client]\npassword=\" o\\\"d # \\\\ $ 'pw\"\n");
        // Line feeds and carriage returns are written as \n and \r inside the quotes, so a
        // password cannot start a new option line.
        QTest::newRow("line breaks stay in the value")
            << "a\nhost=elsewhere\r"
            << QByteArray("[client]\npassword=\"a\\nhost=elsewhere\\r\"\n");
        QTest::newRow("non-ASCII") << "pässwört" << QByteArray("[client]\npassword=\"pässwört\"\n");
    }

    void clientOptions()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, options);
        QCOMPARE(MySQLOverSSHService::clientOptions(password), options);
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("errorOutput");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // The ERROR line is taken over the warning line that comes before it.
        QTest::newRow("client error line")
            << "mysql: [Warning] something\nERROR 1045 (28000): Access denied for user 'u'\n"
            << 1 << "ERROR 1045 (28000): Access denied for user 'u'";
        // With no ERROR line, the output itself is returned without its final line feed.
        QTest::newRow("shell complaint") << "bash: mysql: command not found\n"
                                         << 127 << "bash: mysql: command not found";
        // With no output, the text falls back to the exit status.
        QTest::newRow("nothing said") << "" << 2 << "The mysql client ended with status 2";
    }

    void errorTexts()
    {
        QFETCH(QString, errorOutput);
        QFETCH(int, status);
        QFETCH(QString, text);
        CommandResult result;
        result.errorOutput = errorOutput;
        result.exitStatus = status;
        QCOMPARE(MySQLOverSSHService::errorText(result), text);
    }
};

} // namespace corvane::test

// The moc include after this line is needed because the Q_OBJECT class is declared inside this
// .cpp file.
CORVANE_TEST_MAIN(corvane::test::TestSchemaStatements)
#include "tst_schema_statements.moc"
