/*
 * Holds the SQL editor's text, its history, its last result and its completion menu. A statement
 * runs through MySQLOverSSHService as raw output: the first rows are parsed at once and the rest
 * on a worker, and the counter m_run lets a superseded run drop its answer. The history holds at
 * most historyLimit distinct statements, newest first, stored under query_history through
 * StorageService. Completion mixes fixed keywords with the tables and columns of TablePageState,
 * or asks the server for a table's columns after a dot. formatSql breaks clauses onto lines while
 * copying strings, quoted names and comments unchanged.
 */
#include "core/database/query_editor.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/toaster.h"
#include "core/database/database_log.h"
#include "core/database/mysql_output_parser.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/sql_text.h"
#include "core/database/table_page_state.h"
#include "core/records/storage_service.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane::core {

namespace {

// Preference key read by loadQueryHistory and written by storeHistory.
const char historyKey[] = "query_history";

bool isWordCharacter(QChar c)
{
    // Only ASCII letters, digits and underscore count, so an accented letter ends a word and
    // completion sees only what follows it.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The clause rules, for text that holds no string, quoted name or comment.
QString formatCode(QString code)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Line feeds are collapsed too, so existing line breaks in code are replaced by the ones the
    // keywords add.
    code.replace(whitespace, QStringLiteral(" "));
    // Matching is case-sensitive, so only uppercase keywords move. "SELECT a FROM t" becomes
    // "\nSELECT a \nFROM t"; formatSql trims the leading line feed.
    for (const char *keyword :
         {"SELECT", "FROM", "WHERE", "JOIN", "ORDER BY", "GROUP BY", "HAVING", "LIMIT"})
        code.replace(QLatin1String(keyword), QLatin1Char('\n') + QLatin1String(keyword));
    // Each comma gets a following space: "a,b" becomes "a, b".
    code.replace(QLatin1Char(','), QLatin1String(", "));
    return code;
}

// Where the quoted text or comment that starts at `start` ends (one past its last character).
qsizetype protectedEnd(const QString &text, qsizetype start)
{
    // start must be a position where startsProtected is true; the result is never past the text's
    // end.
    const QChar c = text.at(start);
    const qsizetype size = text.size();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        for (qsizetype i = start + 1; i < size; ++i) {
            const QChar here = text.at(i);
            // A backslash skips the next character inside ' and " but not inside backticks, so
            // 'it\'s' ends at its last quote.
            if (here == QLatin1Char('\\') && c != QLatin1Char('`')) {
                ++i;
                continue;
            }
            if (here == c) {
                // A doubled quote is a quote inside the text, not its end.
                if (i + 1 < size && text.at(i + 1) == c) {
                    ++i;
                    continue;
                }
                return i + 1;
            }
        }
        // An unclosed quote protects the rest of the text.
        return size;
    }
    if (c == QLatin1Char('/')) {
        const qsizetype close = text.indexOf(QLatin1String("*/"), start + 2);
        return close < 0 ? size : close + 2;
    }
    // A line comment keeps its line feed, or the next line would become part of it.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
    return lineEnd < 0 ? size : lineEnd + 1;
}

bool startsProtected(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
        || c == QLatin1Char('#'))
        return true;
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
    if (c == QLatin1Char('/') && next == QLatin1Char('*'))
        return true;
    // The server reads "--" as a comment only when a space or the line's end follows.
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        // At the end of the text, "--" counts as a comment, as if a line end followed.
        const QChar after = i + 2 < text.size() ? text.at(i + 2) : QLatin1Char('\n');
        return after.isSpace();
    }
    return false;
}

// A statement's result with each name of its header line trimmed: a column written as
// SELECT 1 AS ' total ' is shown, and looked up, as "total".
QString withTrimmedHeader(const QString &output)
{
    // Without a line feed, the whole output is the header. Only header names are trimmed; row
    // values keep their spaces.
    const qsizetype lineEnd = output.indexOf(QLatin1Char('\n'));
    const qsizetype headerEnd = lineEnd < 0 ? output.size() : lineEnd;
    QStringList names = output.left(headerEnd).split(QLatin1Char('\t'));
    for (QString &name : names)
        name = name.trimmed();
    return names.join(QLatin1Char('\t')) + output.mid(headerEnd);
}

} // namespace

QueryEditor::QueryEditor(TablePageState &page,
                         MySQLOverSSHService &mysql,
                         Toaster &toaster,
                         StorageService &preferences,
                         QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_mysql(mysql)
    , m_toaster(toaster)
    , m_preferences(preferences)
{}

const QList<Suggestion> &QueryEditor::sqlKeywords()
{
    // Order matters: for an empty word, getSuggestionsForWord offers the first ten entries.
    static const QList<Suggestion> keywords{
        {QStringLiteral("SELECT"), QStringLiteral("keyword"), QStringLiteral("search")},
        {QStringLiteral("FROM"), QStringLiteral("keyword"), QStringLiteral("source")},
        {QStringLiteral("WHERE"), QStringLiteral("keyword"), QStringLiteral("filter")},
        {QStringLiteral("INSERT INTO"), QStringLiteral("keyword"), QStringLiteral("addCircle")},
        {QStringLiteral("UPDATE"), QStringLiteral("keyword"), QStringLiteral("edit")},
        {QStringLiteral("DELETE FROM"), QStringLiteral("keyword"), QStringLiteral("delete")},
        {QStringLiteral("JOIN"), QStringLiteral("keyword"), QStringLiteral("link")},
        {QStringLiteral("LEFT JOIN"), QStringLiteral("keyword"), QStringLiteral("chevronLeft")},
        {QStringLiteral("RIGHT JOIN"), QStringLiteral("keyword"), QStringLiteral("chevronRight")},
        {QStringLiteral("INNER JOIN"), QStringLiteral("keyword"), QStringLiteral("link")},
        {QStringLiteral("ORDER BY"), QStringLiteral("keyword"), QStringLiteral("sort")},
        {QStringLiteral("GROUP BY"), QStringLiteral("keyword"), QStringLiteral("group")},
        {QStringLiteral("LIMIT"), QStringLiteral("keyword"), QStringLiteral("speed")},
        {QStringLiteral("COUNT(*)"), QStringLiteral("function"), QStringLiteral("calculate")},
        {QStringLiteral("SUM"), QStringLiteral("function"), QStringLiteral("calculate")},
        {QStringLiteral("AVG"), QStringLiteral("function"), QStringLiteral("calculate")},
        {QStringLiteral("MAX"), QStringLiteral("function"), QStringLiteral("trendingUp")},
        {QStringLiteral("MIN"), QStringLiteral("function"), QStringLiteral("trendingDown")},
        {QStringLiteral("CREATE TABLE"), QStringLiteral("keyword"), QStringLiteral("newFolder")},
        {QStringLiteral("ALTER TABLE"), QStringLiteral("keyword"), QStringLiteral("edit")},
        {QStringLiteral("DROP TABLE"), QStringLiteral("keyword"), QStringLiteral("deleteForever")},
        {QStringLiteral("CREATE DATABASE"), QStringLiteral("keyword"), QStringLiteral("newFolder")},
        {QStringLiteral("DROP DATABASE"),
         QStringLiteral("keyword"),
         QStringLiteral("deleteForever")},
        {QStringLiteral("USE"), QStringLiteral("keyword"), QStringLiteral("switchAccount")},
        {QStringLiteral("SHOW TABLES"), QStringLiteral("keyword"), QStringLiteral("tableRows")},
        {QStringLiteral("DESCRIBE"), QStringLiteral("keyword"), QStringLiteral("info")},
    };
    return keywords;
}

// ---- text ----------------------------------------------------------------------------------

void QueryEditor::setQueryText(const QString &text)
{
    if (m_queryText != text) {
        m_queryText = text;
        Q_EMIT queryTextChanged(m_queryText);
    }
    // The line count is refreshed even when the text is unchanged; it emits only if the count
    // differs.
    updateQueryLineCount();
}

void QueryEditor::updateQueryLineCount()
{
    // This is line feeds plus one: "" gives 1 and "a\nb\n" gives 3.
    const int count = std::max(1, int(m_queryText.count(QLatin1Char('\n')) + 1));
    if (m_queryLineCount == count)
        return;
    m_queryLineCount = count;
    Q_EMIT queryLineCountChanged(count);
}

QStringList QueryEditor::queryColumns() const
{
    // Names come from the first row, so an empty result has no columns.
    return m_queryResults.isEmpty() ? QStringList() : m_queryResults.first().columns();
}

void QueryEditor::newQuery()
{
    // Bumping m_run makes any run still awaiting its output see itself as no longer current and
    // drop its results.
    ++m_run;
    setQueryText(QString());
    setQueryResults({});
    updateQueryLineCount();
}

// Scans for protected spans. Code between them goes through formatCode and each span is copied
// verbatim: "SELECT 'a,b',c FROM t" becomes "SELECT 'a,b', c \nFROM t", and the comma inside
// quotes is left as it was.
QString QueryEditor::formatSql(const QString &text)
{
    QString result;
    // One eighth extra leaves room for the added line feeds and spaces.
    result.reserve(text.size() + text.size() / 8);
    qsizetype codeStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!startsProtected(text, i)) {
            ++i;
            continue;
        }
        result += formatCode(text.mid(codeStart, i - codeStart));
        const qsizetype end = protectedEnd(text, i);
        result += text.mid(i, end - i);
        i = end;
        codeStart = end;
    }
    result += formatCode(text.mid(codeStart));
    return result.trimmed();
}

void QueryEditor::formatSQL()
{
    setQueryText(formatSql(m_queryText));
}

// ---- history -------------------------------------------------------------------------------

void QueryEditor::loadQueryHistory()
{
    const auto preferences = m_preferences.getAllPreferences();
    const auto it = preferences.find(historyKey);
    // A missing or non-array entry leaves the current history as it is.
    if (it == preferences.end() || !it->is_array())
        return;
    QStringList history;
    for (const auto &entry : *it) {
        // Entries that are not strings are skipped.
        if (entry.is_string())
            history.append(QString::fromStdString(entry.get<std::string>()));
    }
    setQueryHistory(history);
}

QCoro::Task<void> QueryEditor::storeHistory()
{
    // Written in history order, newest first, as loadQueryHistory reads it back.
    auto list = nlohmann::ordered_json::array();
    for (const QString &statement : std::as_const(m_queryHistory))
        list.push_back(statement.toStdString());
    try {
        auto saving = m_preferences.savePreference(QString::fromLatin1(historyKey), list);
        co_await saving;
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Could not store the query history: ") + failureText(error);
    }
}

QCoro::Task<void> QueryEditor::record(QString statement)
{
    // A statement already present is left where it is, not moved to the front, and nothing is
    // stored.
    if (m_queryHistory.contains(statement))
        co_return;
    QStringList history = m_queryHistory;
    history.prepend(statement);
    // Drops the oldest entries until at most historyLimit remain.
    while (history.size() > historyLimit)
        history.removeLast();
    setQueryHistory(history);
    auto storing = storeHistory();
    co_await storing;
}

QCoro::Task<void> QueryEditor::removeFromHistory(QString statement)
{
    QStringList history = m_queryHistory;
    // removeOne drops only the first match. A statement not in the list stores nothing.
    if (!history.removeOne(statement))
        co_return;
    setQueryHistory(history);
    auto storing = storeHistory();
    co_await storing;
}

void QueryEditor::showQueryHistory()
{
    Q_EMIT queryHistoryRequested();
}

QCoro::Task<void> QueryEditor::saveCurrentQuery()
{
    // Empty text is not recorded and shows no toast.
    if (m_queryText.isEmpty())
        co_return;
    QPointer<QueryEditor> self(this);
    auto recording = record(m_queryText);
    co_await recording;
    // The toast shows only if the editor still exists and its page is open.
    if (self && !m_page.isClosed())
        m_toaster.showSuccess(QStringLiteral("Query saved to history"), Toast::Role::Success);
}

// ---- running -------------------------------------------------------------------------------

QCoro::Task<void> QueryEditor::executeCurrentQuery()
{
    auto running = executeQuery(m_queryText);
    co_await running;
}

QCoro::Task<void> QueryEditor::executeQuery(QString sql)
{
    // Text that is empty or only whitespace is ignored and does not bump m_run.
    if (sql.trimmed().isEmpty())
        co_return;
    const quint64 run = ++m_run;
    BusyScope busy(this, &QueryEditor::setExecuting);
    // current() holds only while this editor lives and no newer executeQuery or newQuery has
    // bumped m_run.
    const auto current = [&] { return busy.ownerAlive() && run == m_run; };
    // Recorded before running, so a statement that fails still enters the history.
    auto recording = record(sql);
    co_await recording;
    // Only the editor's life is checked here. A run superseded meanwhile still sends its
    // statement, and current() drops its result afterwards.
    if (!busy.ownerAlive())
        co_return;
    try {
        auto executing = m_mysql.executeQueryOutput(sql);
        const QString printed = co_await executing;
        if (!current())
            co_return;
        // Header names are trimmed before any parsing, so both parts see the same column names.
        const QString output = withTrimmedHeader(printed);
        // The first rows are read and shown at once; the rest, which may be large, is read
        // off the UI thread and added when it is ready.
        qsizetype cut = 0;
        // The loop steps over firstRows + 1 line feeds: the header plus firstRows rows. If
        // firstRows were 2, "h\nr1\nr2\nr3\n" gives cut 8, so "h\nr1\nr2\n" is parsed now and
        // "h\nr3\n" on the worker.
        for (qsizetype line = 0; line <= firstRows && cut >= 0; ++line) {
            cut = output.indexOf(QLatin1Char('\n'), cut);
            if (cut >= 0)
                ++cut;
        }
        // The output is whole when it runs out of line feeds before the loop ends, or when the cut
        // reaches its end.
        const bool whole = cut < 0 || cut >= output.size();
        setQueryResults(MySQLOutputParser::parseOutput(
            whole ? output : output.left(cut), {}, MySQLOutputParser::SingleColumn::named));
        if (!whole) {
            // The header is added back so the worker's rows get the same column names. When the
            // output is not whole it holds a line feed, so this header is never empty.
            const QString header = output.left(output.indexOf(QLatin1Char('\n')) + 1);
            auto parsing = QtConcurrent::run([rest = header + output.mid(cut)] {
                return MySQLOutputParser::parseOutput(
                    rest, {}, MySQLOutputParser::SingleColumn::named);
            });
            const QList<SqlRow> more = co_await parsing;
            if (!current())
                co_return;
            // The signal carries the index of the first added row, so a view can add rows instead
            // of rebuilding.
            const qsizetype first = m_queryResults.size();
            m_queryResults.append(more);
            Q_EMIT queryResultsExtended(first);
        }
        if (!m_page.isClosed())
            m_toaster.show(Toast{QStringLiteral("Success"),
                                 QStringLiteral("Query executed successfully.\n%1 rows, %2 "
                                                "columns returned.")
                                     .arg(m_queryResults.size())
                                     .arg(queryColumns().size()),
                                 Toast::Position::Bottom,
                                 Toast::Role::Success,
                                 std::chrono::milliseconds(3000)});
        const QString upper = sql.toUpper();
        // The uppercased text is searched anywhere, names and strings included, so "SELECT
        // created_at" also reloads the page. At most one reload runs.
        for (const char *change : {"INSERT", "UPDATE", "DELETE", "DROP", "CREATE"}) {
            if (upper.contains(QLatin1String(change))) {
                auto reloading = m_page.reload();
                co_await reloading;
                break;
            }
        }
    } catch (const std::exception &error) {
        // A failure of a superseded run is dropped silently. A current one shows its toast and
        // clears the results.
        if (!current())
            co_return;
        if (!m_page.isClosed())
            m_toaster.show(Toast{QStringLiteral("Error"),
                                 QStringLiteral("Query failed: ") + failureText(error),
                                 Toast::Position::Bottom,
                                 Toast::Role::Error,
                                 std::chrono::milliseconds(5000)});
        setQueryResults({});
    }
}

// ---- completion ----------------------------------------------------------------------------

QString QueryEditor::wordBeforeCaret(const QString &text, int caret)
{
    // The caret is clamped to the text. "SELECT us" with the caret at 9 gives "us"; a caret after
    // a space gives "".
    const int end = std::clamp(caret, 0, int(text.size()));
    int start = end;
    while (start > 0 && isWordCharacter(text.at(start - 1)))
        --start;
    return text.mid(start, end - start);
}

std::optional<QString> QueryEditor::resolveTableNameFromAlias(const QString &text,
                                                              const QString &alias)
{
    // Matches "FROM name [AS] alias" and "JOIN name [AS] alias" in any case, and the first match
    // whose alias equals the given one wins: in "FROM users u", u resolves to users.
    static const QRegularExpression pattern(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([a-zA-Z_][a-zA-Z0-9_]*)\\s+(?:AS\\s+)?([a-zA-Z_]["
                       "a-zA-Z0-9_]*)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.captured(2).compare(alias, Qt::CaseInsensitive) == 0)
            return match.captured(1);
    }
    return std::nullopt;
}

QList<Suggestion> QueryEditor::getSuggestionsForWord(const QString &word) const
{
    // An empty word gives the first ten keywords. Otherwise keywords match by prefix and tables
    // and columns by substring.
    const QString w = word.toLower();
    const QList<Suggestion> &keywords = sqlKeywords();
    if (w.isEmpty())
        return keywords.mid(0, 10);
    QList<Suggestion> entries;
    for (const Suggestion &keyword : keywords) {
        if (keyword.text.toLower().startsWith(w))
            entries.append(keyword);
    }
    const QList<TableInfo> tables = m_page.tables();
    for (const TableInfo &table : tables) {
        if (table.name.toLower().contains(w))
            entries.append({table.name, QStringLiteral("table"), QStringLiteral("table")});
    }
    const QStringList columns = m_page.columns();
    for (const QString &column : columns) {
        if (column.toLower().contains(w))
            entries.append({column, QStringLiteral("column"), QStringLiteral("column")});
    }
    // Prefix matches move to the front, and each group keeps its order. For "us", table "users"
    // comes before column "status". At most 15 are kept.
    std::stable_partition(entries.begin(), entries.end(), [&w](const Suggestion &entry) {
        return entry.text.toLower().startsWith(w);
    });
    return entries.mid(0, 15);
}

QCoro::Task<QList<Suggestion>> QueryEditor::getColumnSuggestionsForTable(QString table)
{
    QList<Suggestion> entries;
    // Without a MySQL connection, it returns an empty list without running anything.
    if (!m_mysql.isMySQLConnected())
        co_return entries;
    try {
        // The table name is quoted by SqlText::identifier, and the column names are read from each
        // row's "Field" cell.
        auto listing = m_mysql.executeQuery(QStringLiteral("SHOW COLUMNS FROM ")
                                            + SqlText::identifier(table));
        const QList<SqlRow> rows = co_await listing;
        for (const SqlRow &row : rows) {
            const SqlValue field = row.value(QStringLiteral("Field"));
            if (!field.isNull())
                entries.append({field.text(), QStringLiteral("column"), QStringLiteral("column")});
        }
    } catch (const std::exception &error) {
        // A failure is only logged, and the caller gets an empty list, which shows no menu.
        qCWarning(lcDatabase).noquote() << QStringLiteral("Error getting columns for table ")
                                               + table + QStringLiteral(": ") + failureText(error);
        entries.clear();
    }
    co_return entries;
}

void QueryEditor::showSuggestionMenu(QPoint position, const QList<Suggestion> &entries)
{
    // Entries and position emit only on change, but the selection goes back to the first entry
    // every time the menu opens.
    if (m_suggestions != entries) {
        m_suggestions = entries;
        Q_EMIT suggestionsChanged();
    }
    if (m_suggestionPosition != position) {
        m_suggestionPosition = position;
        Q_EMIT suggestionPositionChanged(position);
    }
    setSelectedSuggestionIndex(0);
    setShowSuggestions(true);
}

void QueryEditor::hideSuggestions()
{
    setShowSuggestions(false);
}

void QueryEditor::nextSuggestion()
{
    if (m_suggestions.isEmpty())
        return;
    // Wraps around, so the last entry moves to the first.
    setSelectedSuggestionIndex(int((m_selectedSuggestionIndex + 1) % m_suggestions.size()));
}

void QueryEditor::previousSuggestion()
{
    if (m_suggestions.isEmpty())
        return;
    const int count = int(m_suggestions.size());
    // Adding count keeps the index non-negative: with 5 entries, 0 goes to 4.
    setSelectedSuggestionIndex((m_selectedSuggestionIndex - 1 + count) % count);
}

void QueryEditor::setSelectedSuggestionIndex(int index)
{
    if (m_selectedSuggestionIndex == index)
        return;
    m_selectedSuggestionIndex = index;
    Q_EMIT selectedSuggestionIndexChanged(index);
}

bool QueryEditor::completeWord(int caret, QPoint position)
{
    // Returns whether the menu was shown; nothing changes when no entry matches.
    const QList<Suggestion> entries = getSuggestionsForWord(wordBeforeCaret(m_queryText, caret));
    if (entries.isEmpty())
        return false;
    showSuggestionMenu(position, entries);
    return true;
}

QCoro::Task<void> QueryEditor::completeAfterDot(int caret, QPoint position)
{
    // Runs only when the character just before the caret is a dot.
    if (caret < 1 || caret > m_queryText.size() || m_queryText.at(caret - 1) != QLatin1Char('.'))
        co_return;
    const QString alias = wordBeforeCaret(m_queryText, caret - 1).trimmed();
    if (alias.isEmpty())
        co_return;
    // An alias the text does not resolve is used as the table name itself: "SELECT u." with "FROM
    // users u" lists users' columns.
    const QString table = resolveTableNameFromAlias(m_queryText, alias).value_or(alias);
    QPointer<QueryEditor> self(this);
    auto listing = getColumnSuggestionsForTable(table);
    const QList<Suggestion> entries = co_await listing;
    // Nothing shows if the editor is gone or the table has no columns.
    if (self && !entries.isEmpty())
        showSuggestionMenu(position, entries);
}

std::optional<int> QueryEditor::applySelectedSuggestion(int caret)
{
    // An index out of range returns nullopt and leaves the text unchanged.
    if (m_selectedSuggestionIndex < 0 || m_selectedSuggestionIndex >= m_suggestions.size())
        return std::nullopt;
    const QString entry = m_suggestions.at(m_selectedSuggestionIndex).text;
    const int end = std::clamp(caret, 0, int(m_queryText.size()));
    // Replaces the word before the caret: "SELECT us" with the caret at 9 and the entry "users"
    // gives start 7, the text "SELECT users" and a returned caret of 12.
    const int start = end - int(wordBeforeCaret(m_queryText, end).size());
    setQueryText(m_queryText.left(start) + entry + m_queryText.mid(end));
    hideSuggestions();
    return start + int(entry.size());
}

// ---- published values ----------------------------------------------------------------------

void QueryEditor::setExecuting(bool executing)
{
    if (m_isExecutingQuery == executing)
        return;
    m_isExecutingQuery = executing;
    Q_EMIT isExecutingQueryChanged(executing);
}

void QueryEditor::setQueryResults(QList<SqlRow> rows)
{
    // This setter always emits, even when the rows are the same, as when newQuery clears an empty
    // result.
    m_queryResults = std::move(rows);
    Q_EMIT queryResultsChanged();
}

void QueryEditor::setQueryHistory(const QStringList &history)
{
    if (m_queryHistory == history)
        return;
    m_queryHistory = history;
    Q_EMIT queryHistoryChanged();
}

void QueryEditor::setShowSuggestions(bool show)
{
    if (m_showSuggestions == show)
        return;
    m_showSuggestions = show;
    Q_EMIT showSuggestionsChanged(show);
}

} // namespace corvane::core
