// The SQL editor over a fake server: formatting (strings and comments left alone), completion,
// the popup's keys, the history in the preference store, running statements and a large
// result read a part at a time.
#include "core/database/query_editor.h"
#include "core/records/storage_service.h"
#include "editing_fixture.h"
#include "support/test_main.h"

#include <nlohmann/json.hpp>

#include <QSignalSpy>

using corvane::core::QueryEditor;
using corvane::core::Suggestion;

namespace corvane::test {

namespace {

// Collects the text of each suggestion in list order, so a suggestion list can be compared
// directly with a QStringList expectation.
QStringList texts(const QList<Suggestion> &entries)
{
    QStringList result;
    for (const Suggestion &entry : entries)
        result.append(entry.text);
    return result;
}

// Reads the history from the preference store itself rather than from the editor, so the tests can
// see what was persisted; if there is no "query_history" key, the result is an empty list.
QStringList storedHistory(const LocalData &local)
{
    const auto preferences = local.storage->getAllPreferences();
    QStringList history;
    // Each element of the stored entry is read as a JSON string, and the list keeps the order it
    // was stored in.
    if (const auto it = preferences.find("query_history"); it != preferences.end())
        for (const auto &entry : *it)
            history.append(QString::fromStdString(entry.get<std::string>()));
    return history;
}

} // namespace

// Each private slot is one test, and each slot ending in _data fills the rows that QFETCH reads in
// the slot of the same name; every test builds a fresh EditingFixture, so no state is shared
// between rows.
class TestQueryEditor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show the formatting rules. An upper-case keyword gets a line break before it, with
    // the whitespace ahead of it reduced to one space, so "b   FROM" becomes "b \nFROM". A comma
    // gets a space added, so "a, b" becomes "a,  b". Lower-case keywords are never split. Text
    // inside quotes, backticks and comments is copied unchanged.
    void formatSql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("clauses") << "SELECT a,b   FROM t\n\tWHERE a = 1 ORDER BY b LIMIT 5"
                                 << "SELECT a, b \nFROM t \nWHERE a = 1 \nORDER BY b \nLIMIT 5";
        QTest::newRow("lower case: commas only") << "select a, b from t"
                                                 << "select a,  b from t";
        // JOIN is matched on its own, so "LEFT JOIN" is split into "LEFT \nJOIN" and is not
        // treated as one clause.
        QTest::newRow("left join split") << "SELECT * FROM a LEFT JOIN b ON x"
                                         << "SELECT * \nFROM a LEFT \nJOIN b ON x";
        // The match does not stop at word boundaries: "SELECTED" starts with SELECT, so it gets a
        // break of its own.
        QTest::newRow("keyword inside a word") << "SELECT SELECTED FROM t"
                                               << "SELECT \nSELECTED \nFROM t";
        QTest::newRow("string left alone") << "SELECT 'a,b  FROM c' FROM t"
                                           << "SELECT 'a,b  FROM c' \nFROM t";
        QTest::newRow("escaped quote in string") << "SELECT 'it\\'s, FROM' , x FROM t"
                                                 << "SELECT 'it\\'s, FROM' ,  x \nFROM t";
        QTest::newRow("doubled quote in string") << "SELECT 'it''s,WHERE' FROM t"
                                                 << "SELECT 'it''s,WHERE' \nFROM t";
        QTest::newRow("double-quoted string") << "SELECT \"x,  FROM\" FROM t"
                                              << "SELECT \"x,  FROM\" \nFROM t";
        QTest::newRow("quoted name") << "SELECT `a,FROM` FROM t"
                                     << "SELECT `a,FROM` \nFROM t";
        // The newline that ends a line comment is kept, and the break added before WHERE follows
        // it, which gives "\n\nWHERE".
        QTest::newRow("line comment keeps its line")
            << "DELETE FROM t -- one row,  FROM here\nWHERE id = 1"
            << "DELETE \nFROM t -- one row,  FROM here\n\nWHERE id = 1";
        QTest::newRow("hash comment") << "SELECT 1 # a,b WHERE\nFROM t"
                                      << "SELECT 1 # a,b WHERE\n\nFROM t";
        QTest::newRow("block comment") << "SELECT /* a,  FROM */ 1 FROM t"
                                       << "SELECT /* a,  FROM */ 1 \nFROM t";
        // "--" counts as a comment only when a space follows it, so in "1--2,3" the comma is still
        // code and gets its space.
        QTest::newRow("double dash without space is code") << "SELECT 1--2,3 FROM t"
                                                           << "SELECT 1--2, 3 \nFROM t";
        // An unclosed quote leaves everything after it untouched, up to the end of the text.
        QTest::newRow("unclosed string") << "SELECT 'a, FROM"
                                         << "SELECT 'a, FROM";
    }

    // formatSql is static, so no fixture or server is needed.
    void formatSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        QCOMPARE(QueryEditor::formatSql(text), formatted);
    }

    // The rows show the ordering. Entries that start with the word come before entries that only
    // contain it, and keywords come before table and column names. For example, "SELECT n" gives
    // "note", which starts with n, before "amount", which only contains n.
    void completion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty word: first ten keywords") << "SELECT * FROM items WHERE "
                                                        << QStringList{"SELECT",
                                                                       "FROM",
                                                                       "WHERE",
                                                                       "INSERT INTO",
                                                                       "UPDATE",
                                                                       "DELETE FROM",
                                                                       "JOIN",
                                                                       "LEFT JOIN",
                                                                       "RIGHT JOIN",
                                                                       "INNER JOIN"};
        QTest::newRow("sel") << "sel" << QStringList{"SELECT"};
        // Entries that start with the word come first, each group in its order.
        QTest::newRow("keywords, tables, columns")
            << "SELECT * FROM i"
            << QStringList{"INSERT INTO", "INNER JOIN", "items", "id", "is_active"};
        QTest::newRow("starting with the word first")
            << "SELECT n" << QStringList{"note", "amount"};
        // Matching ignores case: "CO" finds the keyword "COUNT(*)" and the column "code".
        QTest::newRow("case-insensitive") << "CO" << QStringList{"COUNT(*)", "code"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    // Runs against the "items" page opened by the fixture, so table and column names from the fake
    // server are in the candidate list.
    void completion()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        EditingFixture fixture;
        fixture.openItems();
        auto &editor = fixture.controller->queryEditor();
        editor.setQueryText(text);
        // completeWord reports whether any suggestion was found; the point is only where the popup
        // would be placed.
        QCOMPARE(editor.completeWord(int(text.size()), QPoint(50, 50)), !entries.isEmpty());
        // Only the leading entries.size() suggestions are compared, so a longer list still passes.
        QCOMPARE(texts(editor.suggestions()).mid(0, entries.size()), entries);
        if (entries.isEmpty())
            return;
        QVERIFY(editor.showSuggestions());
        QCOMPARE(editor.selectedSuggestionIndex(), 0);
        // The highlighted entry replaces the word before the caret.
        const auto caret = editor.applySelectedSuggestion(int(text.size()));
        // For "SELECT * FROM i" the word is "i", so the expected text is "SELECT * FROM " followed
        // by "INSERT INTO", with the caret returned at its end.
        const QString word = QueryEditor::wordBeforeCaret(text, int(text.size()));
        QCOMPARE(editor.queryText(), text.left(text.size() - word.size()) + entries.first());
        QCOMPARE(caret, std::optional<int>(int(editor.queryText().size())));
        // Applying a suggestion closes the popup.
        QVERIFY(!editor.showSuggestions());
    }

    // Alias matching ignores case ("O" finds the alias o), and AS is optional. An alias that is
    // not declared gives no table, which value_or turns into an empty string.
    void aliasResolution_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("table");
        QTest::newRow("FROM alias") << "SELECT * FROM users u WHERE u"
                                    << "u"
                                    << "users";
        QTest::newRow("JOIN AS alias") << "select * from a x join orders AS o on o"
                                       << "O"
                                       << "orders";
        QTest::newRow("unknown") << "SELECT * FROM users u"
                                 << "v"
                                 << "";
    }

    void aliasResolution()
    {
        QFETCH(QString, text);
        QFETCH(QString, alias);
        QFETCH(QString, table);
        QCOMPARE(QueryEditor::resolveTableNameFromAlias(text, alias).value_or(QString()), table);
    }

    // A dot after an alias lists the columns of the aliased table.
    void dotCompletion()
    {
        EditingFixture fixture;
        fixture.openItems();
        // The fake answers only this exact statement, so the alias u must be resolved to users and
        // the name quoted with backticks before the columns are asked for.
        fixture.session->reply(
            QStringLiteral("SHOW COLUMNS FROM `users`"),
            FakeDatabaseSession::batch({"Field", "Type"}, {{"id", "int(11)"}, {"email", "text"}}));
        auto &editor = fixture.controller->queryEditor();
        const QString text = QStringLiteral("SELECT * FROM users u WHERE u.");
        editor.setQueryText(text);
        // completeAfterDot is asynchronous, so the test waits for its task before reading the
        // popup.
        awaitTask(editor.completeAfterDot(int(text.size()), QPoint(60, 70)));
        QVERIFY(editor.showSuggestions());
        // Columns come back in the order the server listed them, each marked with the kind
        // "column".
        QCOMPARE(texts(editor.suggestions()), (QStringList{"id", "email"}));
        QCOMPARE(editor.suggestions().first().kind, QStringLiteral("column"));
        QCOMPARE(editor.suggestionPosition(), QPoint(60, 70));
    }

    void popupWrapsBothWays()
    {
        EditingFixture fixture;
        auto &editor = fixture.controller->queryEditor();
        editor.previousSuggestion(); // no entries: nothing happens
        QCOMPARE(editor.selectedSuggestionIndex(), 0);
        // Three keywords fill the popup, and the selection starts at index 0.
        editor.showSuggestionMenu(QPoint(), QueryEditor::sqlKeywords().mid(0, 3));
        // Moving up from the first entry wraps to the last (index 2), and moving down from the
        // last wraps back to index 0.
        editor.previousSuggestion();
        QCOMPARE(editor.selectedSuggestionIndex(), 2);
        editor.nextSuggestion();
        QCOMPARE(editor.selectedSuggestionIndex(), 0);
        editor.nextSuggestion();
        QCOMPARE(editor.selectedSuggestionIndex(), 1);
        editor.hideSuggestions();
        QVERIFY(!editor.showSuggestions());
    }

    // The count is the number of line feeds plus one: empty text counts as one line, and a
    // trailing line feed starts a second.
    void lineCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("one") << "SELECT 1" << 1;
        QTest::newRow("three") << "SELECT *\nFROM t\nWHERE 1" << 3;
        QTest::newRow("trailing line feed") << "SELECT 1\n" << 2;
    }

    void lineCount()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        EditingFixture fixture;
        fixture.controller->queryEditor().setQueryText(text);
        QCOMPARE(fixture.controller->queryEditor().queryLineCount(), lines);
    }

    // The history: newest first, no duplicates, at most 50, stored under query_history and
    // read back by the next visit.
    void history()
    {
        EditingFixture fixture;
        fixture.openItems();
        auto &editor = fixture.controller->queryEditor();
        // Runs 51 different statements, one more than the history holds. Each fake reply is a
        // header line and one row.
        for (int i = 1; i <= 51; ++i) {
            const QString sql = QStringLiteral("SELECT %1").arg(i);
            fixture.session->reply(sql, QStringLiteral("%1\n%1\n").arg(i));
            awaitTask(editor.executeQuery(sql));
        }
        // Re-running a statement that is already in the history adds no second copy and does not
        // move it. SELECT 30 stays at index 21 (51 − 30) of the list, which runs from SELECT 51
        // down to SELECT 2.
        awaitTask(editor.executeQuery(QStringLiteral("SELECT 30")));
        QCOMPARE(editor.queryHistory().size(), 50);
        QCOMPARE(editor.queryHistory().first(), QStringLiteral("SELECT 51"));
        // SELECT 1, the oldest entry, was dropped when the 51st statement went in.
        QCOMPARE(editor.queryHistory().last(), QStringLiteral("SELECT 2"));
        QCOMPARE(editor.queryHistory().count(QStringLiteral("SELECT 30")), 1);
        QCOMPARE(editor.queryHistory().indexOf(QStringLiteral("SELECT 30")), 21);
        // The persisted list matches the editor's list entry for entry and in the same order.
        QCOMPARE(storedHistory(fixture.local), editor.queryHistory());

        editor.setQueryText(QStringLiteral("SELECT 'saved'"));
        awaitTask(editor.saveCurrentQuery());
        QCOMPARE(fixture.lastToast(), QStringLiteral("Success|Query saved to history"));
        // After SELECT 51 is removed, the stored list starts with the saved query and then SELECT
        // 50, so saving put the current text at the front.
        awaitTask(editor.removeFromHistory(QStringLiteral("SELECT 51")));
        QCOMPARE(storedHistory(fixture.local).mid(0, 2),
                 (QStringList{"SELECT 'saved'", "SELECT 50"}));

        // A second editor over the same storage stands for a later visit; it sees the history only
        // after loadQueryHistory reads it back.
        QueryEditor later(fixture.controller->pageState(),
                          fixture.controller->mysqlService(),
                          fixture.toaster,
                          *fixture.local.storage);
        later.loadQueryHistory();
        QCOMPARE(later.queryHistory(), editor.queryHistory());
    }

    // The output is a tab-separated header line followed by one line per row. A non-empty error
    // makes the fake refuse the statement. The toast is written as kind|message, and reloads tells
    // whether statements followed the query itself.
    void run_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("rows") << "SELECT id, code FROM items"
                              << "id\tcode\n1\t02134\n2\t00000\n"
                              << ""
                              << "Success|Query executed successfully.\n2 rows, 2 columns returned."
                              << 2 << false;
        QTest::newRow("one column keeps its name")
            << "SELECT code FROM items"
            << "code\n02134\n"
            << ""
            << "Success|Query executed successfully.\n1 rows, 1 columns returned." << 1 << false;
        QTest::newRow("header names trimmed")
            << "SELECT 1 AS ' id ', '02134' AS '  code'"
            << " id \t  code\n1\t02134\n"
            << ""
            << "Success|Query executed successfully.\n1 rows, 2 columns returned." << 1 << false;
        // A DELETE changes data, so the page grid is reloaded, even with a line comment before the
        // WHERE.
        QTest::newRow("change reloads the grid")
            << "DELETE FROM items -- the first\nWHERE id = 1"
            << ""
            << ""
            << "Success|Query executed successfully.\n0 rows, 0 columns returned." << 0 << true;
        // The server's message appears in the toast after "Query failed: Exception: ".
        QTest::newRow("refused") << "SELEC 1"
                                 << ""
                                 << "ERROR 1064 (42000): You have an error in your SQL syntax"
                                 << "Error|Query failed: Exception: ERROR 1064 (42000): You have "
                                    "an error in your SQL syntax"
                                 << 0 << false;
    }

    void run()
    {
        QFETCH(QString, sql);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(QString, toast);
        QFETCH(int, rows);
        QFETCH(bool, reloads);
        EditingFixture fixture;
        fixture.openItems();
        if (error.isEmpty())
            fixture.session->reply(sql, output);
        else
            fixture.session->refuse(sql, error);
        auto &editor = fixture.controller->queryEditor();
        editor.setQueryText(sql);
        // The executing flag must be switched on and then off once, which gives exactly two
        // signals, even when the statement is refused.
        QSignalSpy executing(&editor, &QueryEditor::isExecutingQueryChanged);
        // Statements sent while opening the page are counted first, so only those caused by the
        // run are inspected.
        const qsizetype before = fixture.session->statements.size();

        awaitTask(editor.executeCurrentQuery());

        QCOMPARE(fixture.lastToast(), toast);
        QCOMPARE(editor.queryResults().size(), rows);
        // A statement goes into the history even when the server refuses it.
        QCOMPARE(editor.queryHistory(), QStringList{sql});
        QCOMPARE(executing.size(), 2);
        QVERIFY(!editor.isExecutingQuery());
        const QStringList sent = fixture.session->statements.mid(before);
        QCOMPARE(sent.first(), sql);
        // A reload shows up as further statements after the one that was run.
        QCOMPARE(sent.size() > 1, reloads);
        if (rows > 0) {
            // "02134" keeps its leading zero because cells are kept as text, and the header " id
            // \t  code" yields a last column named exactly "code".
            QCOMPARE(editor.queryResults().first().value("code").text(), QStringLiteral("02134"));
            QCOMPARE(editor.queryColumns().last(), QStringLiteral("code"));
        }
    }

    // Text that is only whitespace is never sent: it leaves no history entry and no toast.
    void emptyStatementDoesNothing()
    {
        EditingFixture fixture;
        auto &editor = fixture.controller->queryEditor();
        editor.setQueryText(QStringLiteral("  \n "));
        awaitTask(editor.executeCurrentQuery());
        QVERIFY(editor.queryHistory().isEmpty());
        QVERIFY(fixture.toaster.toasts.isEmpty());
    }

    // A large result shows its first rows at once and the rest when it has been read.
    void largeResultArrivesInParts()
    {
        EditingFixture fixture;
        fixture.openItems();
        QList<QStringList> rows;
        // 5000 rows, each holding its number and a label, so the order can be checked after the
        // parts are joined.
        for (int i = 1; i <= 5000; ++i)
            rows.append({QString::number(i), QStringLiteral("row %1").arg(i)});
        const QString sql = QStringLiteral("SELECT * FROM big");
        // Header names are trimmed in both parts.
        fixture.session->reply(sql, FakeDatabaseSession::batch({" id ", "label"}, rows));
        auto &editor = fixture.controller->queryEditor();
        QList<qsizetype> shown;
        // Records the result size at every queryResultsChanged. Only one change is expected,
        // carrying the first firstRows rows.
        connect(&editor, &QueryEditor::queryResultsChanged, this, [&] {
            shown.append(editor.queryResults().size());
        });
        // The rest of the rows arrive through queryResultsExtended, which must fire once with
        // firstRows as its argument.
        QSignalSpy extended(&editor, &QueryEditor::queryResultsExtended);

        awaitTask(editor.executeQuery(sql));

        QCOMPARE(shown, QList<qsizetype>{QueryEditor::firstRows});
        QCOMPARE(extended.size(), 1);
        QCOMPARE(extended.first().first().value<qsizetype>(), QueryEditor::firstRows);
        QCOMPARE(editor.queryResults().size(), 5000);
        // Row i must hold id i + 1 at the start, in the middle and at the end, so no row is lost,
        // repeated or reordered when the parts are joined.
        for (int i : {0, 199, 200, 4999})
            QCOMPARE(editor.queryResults().at(i).value("id").text(), QString::number(i + 1));
        QCOMPARE(fixture.lastToast(),
                 QStringLiteral("Success|Query executed successfully.\n5000 rows, 2 columns "
                                "returned."));
    }

    // newQuery clears both the text and the results from the earlier run, and the line count falls
    // back to one.
    void newQueryEmptiesTextAndResults()
    {
        EditingFixture fixture;
        fixture.openItems();
        auto &editor = fixture.controller->queryEditor();
        fixture.session->reply(QStringLiteral("SELECT 1 AS one"), QStringLiteral("one\n1\n"));
        editor.setQueryText(QStringLiteral("SELECT 1 AS one"));
        awaitTask(editor.executeCurrentQuery());
        QCOMPARE(editor.queryResults().size(), 1);
        editor.newQuery();
        QCOMPARE(editor.queryText(), QString());
        QVERIFY(editor.queryResults().isEmpty());
        QCOMPARE(editor.queryLineCount(), 1);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestQueryEditor)
#include "tst_query_editor.moc"
