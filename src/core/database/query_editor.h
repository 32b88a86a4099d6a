#pragma once

#include "core/database/sql_row.h"
#include "core/database/suggestion.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <optional>

namespace corvane::core {

class MySQLOverSSHService;
class StorageService;
class TablePageState;
class Toaster;

// The SQL editor's state and actions: the query text, the statements run before (kept in the
// preference store), running a statement and its rows, formatting, and the completion popup.
// It lives as long as the controller, so the text and the results outlast the query view.
class QueryEditor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryEditor)
    Q_PROPERTY(QString queryText READ queryText WRITE setQueryText NOTIFY queryTextChanged)
    Q_PROPERTY(int queryLineCount READ queryLineCount NOTIFY queryLineCountChanged)
    Q_PROPERTY(bool isExecutingQuery READ isExecutingQuery NOTIFY isExecutingQueryChanged)
    Q_PROPERTY(QStringList queryHistory READ queryHistory NOTIFY queryHistoryChanged)
    Q_PROPERTY(bool showSuggestions READ showSuggestions NOTIFY showSuggestionsChanged)
    Q_PROPERTY(QPoint suggestionPosition READ suggestionPosition NOTIFY suggestionPositionChanged)
    Q_PROPERTY(int selectedSuggestionIndex READ selectedSuggestionIndex NOTIFY
                   selectedSuggestionIndexChanged)

public:
    static constexpr qsizetype historyLimit = 50;
    // Rows parsed and shown before the rest of a large result is read off the UI thread.
    static constexpr qsizetype firstRows = 200;

    // Runs statements on the page's server and offers its tables and columns for completion.
    QueryEditor(TablePageState &page,
                MySQLOverSSHService &mysql,
                Toaster &toaster,
                StorageService &preferences,
                QObject *parent = nullptr);

    QString queryText() const { return m_queryText; }
    // The editor's text; every change recounts the lines.
    void setQueryText(const QString &text);
    int queryLineCount() const { return m_queryLineCount; }
    const QList<SqlRow> &queryResults() const { return m_queryResults; }
    // The keys of the first result row.
    QStringList queryColumns() const;
    bool isExecutingQuery() const { return m_isExecutingQuery; }
    QStringList queryHistory() const { return m_queryHistory; }
    bool showSuggestions() const { return m_showSuggestions; }
    const QList<Suggestion> &suggestions() const { return m_suggestions; }
    QPoint suggestionPosition() const { return m_suggestionPosition; }
    int selectedSuggestionIndex() const { return m_selectedSuggestionIndex; }

    void loadQueryHistory();
    QCoro::Task<void> executeCurrentQuery();
    QCoro::Task<void> executeQuery(QString sql);
    QCoro::Task<void> saveCurrentQuery();
    void newQuery();
    void formatSQL();
    // Asks the query view to open the history sheet.
    void showQueryHistory();
    QCoro::Task<void> removeFromHistory(QString statement);
    void updateQueryLineCount();

    QList<Suggestion> getSuggestionsForWord(const QString &word) const;
    // The table's columns as the server lists them; empty when not logged in or on failure.
    QCoro::Task<QList<Suggestion>> getColumnSuggestionsForTable(QString table);
    void showSuggestionMenu(QPoint position, const QList<Suggestion> &entries);
    void hideSuggestions();
    void nextSuggestion();
    void previousSuggestion();
    void setSelectedSuggestionIndex(int index);
    // Opens the popup with the entries for the word before the caret; false when there is none.
    bool completeWord(int caret, QPoint position);
    // Opens the popup with the columns of the table named (or aliased) before the dot that
    // precedes the caret.
    QCoro::Task<void> completeAfterDot(int caret, QPoint position);
    // Puts the highlighted entry in place of the word before the caret and closes the popup;
    // the caret's new place, or nothing when no entry is highlighted.
    std::optional<int> applySelectedSuggestion(int caret);

    static const QList<Suggestion> &sqlKeywords();
    // The statement laid out one clause a line; strings, quoted names and comments untouched.
    static QString formatSql(const QString &text);
    static QString wordBeforeCaret(const QString &text, int caret);
    static std::optional<QString> resolveTableNameFromAlias(const QString &text,
                                                            const QString &alias);

Q_SIGNALS:
    void queryTextChanged(const QString &queryText);
    void queryLineCountChanged(int queryLineCount);
    // The results were replaced.
    void queryResultsChanged();
    // Rows were added at the end of the results, from the given position on.
    void queryResultsExtended(qsizetype first);
    void isExecutingQueryChanged(bool isExecutingQuery);
    void queryHistoryChanged();
    void showSuggestionsChanged(bool showSuggestions);
    void suggestionsChanged();
    void suggestionPositionChanged(QPoint suggestionPosition);
    void selectedSuggestionIndexChanged(int selectedSuggestionIndex);
    void queryHistoryRequested();

private:
    QCoro::Task<void> record(QString statement);
    QCoro::Task<void> storeHistory();
    void setExecuting(bool executing);
    void setQueryResults(QList<SqlRow> rows);
    void setQueryHistory(const QStringList &history);
    void setShowSuggestions(bool show);

    TablePageState &m_page;
    MySQLOverSSHService &m_mysql;
    Toaster &m_toaster;
    StorageService &m_preferences;
    QString m_queryText;
    int m_queryLineCount = 1;
    QList<SqlRow> m_queryResults;
    bool m_isExecutingQuery = false;
    QStringList m_queryHistory;
    bool m_showSuggestions = false;
    QList<Suggestion> m_suggestions;
    QPoint m_suggestionPosition;
    int m_selectedSuggestionIndex = 0;
    // Raised by every run and by New Query: rows arriving for an older run are dropped.
    quint64 m_run = 0;
};

} // namespace corvane::core
