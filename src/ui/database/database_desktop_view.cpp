/*
 * Lays out the wide-window browser: the database tree, a vertical hairline, and a column holding
 * the toolbar, a stacked main area and a status bar. The stack holds the grid, structure view and
 * query page in that order. showMainView picks among them from the controller's mainView and
 * re-runs whenever it changes. The status bar's labels follow the selected database, the selected
 * table and the total row count. The toolbar's table filter is wired straight to the tree's table
 * query.
 */
#include "ui/database/database_desktop_view.h"

#include "core/database/database_controller.h"
#include "ui/database/data_grid.h"
#include "ui/database/database_tree.h"
#include "ui/database/main_toolbar.h"
#include "ui/database/structure_view.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/search_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int statusHeight = 24;
// These match the order in which the pages are added to the stack below: grid first, structure
// second, query third.
constexpr int structureViewIndex = 1;
constexpr int queryViewIndex = 2;

// Horizontal lines are left to the style sheet through their divider role; the vertical one paints
// itself as a one-pixel strip in the palette's mid colour.
QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    if (shape == QFrame::HLine) {
        frame->setProperty("role", QStringLiteral("divider"));
    } else {
        frame->setObjectName(QStringLiteral("paneDivider"));
        frame->setFixedWidth(1);
        frame->setAutoFillBackground(true);
        frame->setBackgroundRole(QPalette::Mid);
    }
    return frame;
}

} // namespace

// Members are built in declaration order, so the stack exists before the three pages that take it
// as their parent.
DatabaseDesktopView::DatabaseDesktopView(core::DatabaseController &controller,
                                         const PageFactory &queryPage,
                                         QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_tree(new DatabaseTree(controller, this))
    , m_toolbar(new MainToolbar(controller, this))
    , m_main(new QStackedWidget(this))
    , m_grid(new DataGrid(controller, m_main))
    , m_structure(new StructureView(controller, m_main))
    , m_query(queryPage(controller, m_main))
{
    setObjectName(QStringLiteral("databaseDesktop"));
    m_main->setObjectName(QStringLiteral("mainArea"));
    m_main->addWidget(m_grid);
    m_main->addWidget(m_structure);
    m_main->addWidget(m_query);

    auto *right = new QWidget(this);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(line(QFrame::HLine, right));
    column->addWidget(m_main, 1);
    column->addWidget(line(QFrame::HLine, right));
    // buildStatusBar sets m_status and m_rows here, before the connections below can call
    // showStatus.
    column->addWidget(buildStatusBar());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tree);
    row->addWidget(line(QFrame::VLine, this));
    row->addWidget(right, 1);

    connect(
        m_toolbar->tableFilter(), &QLineEdit::textChanged, m_tree, &DatabaseTree::setTableQuery);
    using C = core::DatabaseController;
    connect(&m_controller, &C::mainViewChanged, this, &DatabaseDesktopView::showMainView);
    connect(&m_controller, &C::selectedDatabaseChanged, this, &DatabaseDesktopView::showStatus);
    connect(&m_controller.pageState(),
            &core::TablePageState::selectedTableChanged,
            this,
            &DatabaseDesktopView::showStatus);
    connect(&m_controller, &C::totalRowsChanged, this, &DatabaseDesktopView::showStatus);
    // Both run once so the first state shows without waiting for a signal.
    showMainView();
    showStatus();
}

QWidget *DatabaseDesktopView::buildStatusBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setFixedHeight(statusHeight);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("statusDatabase"));
    m_status->setProperty("role", QStringLiteral("caption"));
    m_rows = new QLabel(bar);
    m_rows->setObjectName(QStringLiteral("statusRows"));
    m_rows->setProperty("role", QStringLiteral("caption"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::m, 0, Spacing::m, 0);
    row->addWidget(m_status);
    row->addStretch(1);
    row->addWidget(m_rows);
    return bar;
}

QWidget *DatabaseDesktopView::currentMainPage() const
{
    return m_main->currentWidget();
}

void DatabaseDesktopView::showMainView()
{
    // Any value other than the two named indices, including an unknown one, falls back to the data
    // grid.
    switch (m_controller.mainView()) {
    case queryViewIndex:
        m_main->setCurrentWidget(m_query);
        break;
    case structureViewIndex:
        m_main->setCurrentWidget(m_structure);
        break;
    default:
        m_main->setCurrentWidget(m_grid);
        break;
    }
}

void DatabaseDesktopView::showStatus()
{
    const QString database = m_controller.selectedDatabase();
    m_status->setText(database.isEmpty() ? QStringLiteral("Not connected")
                                         : QStringLiteral("Database: ") + database);
    // The row count is hidden while no table is selected, though its text is still kept up to
    // date.
    const bool table = !m_controller.pageState().selectedTable().isEmpty();
    m_rows->setVisible(table);
    m_rows->setText(QString::number(m_controller.totalRows()) + QStringLiteral(" rows"));
}

} // namespace corvane::ui
