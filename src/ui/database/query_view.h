#pragma once

#include "ui/database/query_history_sheet.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableView;

namespace corvane::core {
class DatabaseController;
class QueryEditor;
} // namespace corvane::core

namespace corvane::ui {

class ActionButton;
class EmptyState;
class LineNumberGutter;
class ProgressRing;
class QueryResultsModel;
class QueryTextEdit;
class SqlHighlighter;
class SuggestionPopup;

// The SQL editor of the database screen: a toolbar (Run, Save, History, Format, New Query), the
// editor with its line numbers, highlighting and completion, and the rows of the last run. Its
// text and results live in the controller and are there again when the view is shown again.
class QueryView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryView)

public:
    explicit QueryView(core::DatabaseController &controller, QWidget *parent = nullptr);

    QueryTextEdit *editor() const { return m_editor; }
    LineNumberGutter *gutter() const { return m_gutter; }
    SuggestionPopup *popup() const { return m_popup; }
    QTableView *resultsView() const { return m_results; }
    QueryResultsModel *resultsModel() const { return m_model; }
    EmptyState *emptyResults() const { return m_empty; }
    QLabel *rowCountLabel() const { return m_rowCount; }
    ProgressRing *progress() const { return m_progress; }
    ActionButton *runButton() const { return m_run; }
    ActionButton *saveButton() const { return m_save; }
    ActionButton *historyButton() const { return m_history; }
    ActionButton *formatButton() const { return m_format; }
    ActionButton *newQueryButton() const { return m_newQuery; }
    // The history sheet while it is open.
    QueryHistorySheet *historySheet() const { return m_sheet.data(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildEditor();
    QWidget *buildResults();
    void showResults();
    void openHistory();
    void applySuggestion();
    void sizeColumns();

    core::DatabaseController &m_controller;
    core::QueryEditor &m_query;
    ActionButton *m_run = nullptr;
    ActionButton *m_save = nullptr;
    ActionButton *m_history = nullptr;
    ActionButton *m_format = nullptr;
    ActionButton *m_newQuery = nullptr;
    ProgressRing *m_progress = nullptr;
    QueryTextEdit *m_editor = nullptr;
    LineNumberGutter *m_gutter = nullptr;
    SqlHighlighter *m_highlighter = nullptr;
    SuggestionPopup *m_popup = nullptr;
    QLabel *m_rowCount = nullptr;
    QStackedWidget *m_resultsStack = nullptr;
    EmptyState *m_empty = nullptr;
    QTableView *m_results = nullptr;
    QueryResultsModel *m_model = nullptr;
    QPointer<QueryHistorySheet> m_sheet;
};

} // namespace corvane::ui
