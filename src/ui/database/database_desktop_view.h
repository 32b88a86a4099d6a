#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class DataGrid;
class DatabaseTree;
class MainToolbar;
class StructureView;

// The browser in a wide window: the database tree on the left; on the right the toolbar, the
// main area (data grid, structure or query editor, after the controller's mainView) and the
// status bar.
class DatabaseDesktopView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseDesktopView)

public:
    // Builds the query editor's page of the main area.
    using PageFactory = std::function<QWidget *(core::DatabaseController &, QWidget *parent)>;

    DatabaseDesktopView(core::DatabaseController &controller,
                        const PageFactory &queryPage,
                        QWidget *parent = nullptr);

    DatabaseTree *tree() const { return m_tree; }
    MainToolbar *toolbar() const { return m_toolbar; }
    DataGrid *dataGrid() const { return m_grid; }
    StructureView *structureView() const { return m_structure; }
    QWidget *queryPage() const { return m_query; }
    QWidget *currentMainPage() const;
    QLabel *statusText() const { return m_status; }
    QLabel *statusRows() const { return m_rows; }

private:
    QWidget *buildStatusBar();
    void showMainView();
    void showStatus();

    core::DatabaseController &m_controller;
    DatabaseTree *m_tree;
    MainToolbar *m_toolbar;
    QStackedWidget *m_main;
    DataGrid *m_grid;
    StructureView *m_structure;
    QWidget *m_query;
    QLabel *m_status = nullptr;
    QLabel *m_rows = nullptr;
};

} // namespace corvane::ui
