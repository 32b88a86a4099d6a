#pragma once

#include <QWidget>

class QStackedWidget;
class QTableView;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class EmptyState;
class FilterPanel;
class GridActionBar;
class PaginationBar;
class ProgressRing;
class SqlRowsModel;

// The desktop browser's data grid: the action bar, the filter panel while it is open, the rows
// of the current page and the pagination bar. Tapping a cell and "Add Record" are reported for
// whoever edits records.
class DataGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataGrid)

public:
    static constexpr int numberColumnWidth = 30;
    static constexpr int columnWidth = 150;
    static constexpr int headerHeight = 28;
    static constexpr int rowHeight = 24;

    explicit DataGrid(core::DatabaseController &controller, QWidget *parent = nullptr);

    GridActionBar *actionBar() const { return m_actions; }
    FilterPanel *filterPanel() const { return m_filter; }
    PaginationBar *paginationBar() const { return m_pagination; }
    QTableView *table() const { return m_table; }
    SqlRowsModel *model() const { return m_model; }
    EmptyState *emptyState() const { return m_empty; }
    ProgressRing *loadingRing() const { return m_ring; }
    bool showsTable() const;
    bool showsEmptyState() const;
    bool showsLoading() const;

Q_SIGNALS:
    // A cell of the page was tapped: its row position on the page and its column name.
    void cellActivated(int row, const QString &column);
    void addRecordRequested();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRows();
    void showState();
    void refreshTheme();

    core::DatabaseController &m_controller;
    GridActionBar *m_actions;
    FilterPanel *m_filter;
    QStackedWidget *m_body;
    QWidget *m_loadingPage;
    ProgressRing *m_ring;
    EmptyState *m_empty;
    QTableView *m_table;
    SqlRowsModel *m_model;
    PaginationBar *m_pagination;
};

} // namespace corvane::ui
