/*
 * Stacks the action bar, the filter panel, a three-page body and the pagination bar, all fed by
 * one DatabaseController. showRows loads the controller's columns and rows into the model, keeps
 * column widths when the columns are unchanged, and sizes the row-number column to the widest
 * number. It then calls showState, which picks loading, empty or table and shows or hides the
 * filter and pagination. A tap or Enter on a data cell emits cellActivated; the empty page's
 * action emits addRecordRequested.
 */
#include "ui/database/data_grid.h"

#include "core/database/database_controller.h"
#include "ui/database/database_glyphs.h"
#include "ui/database/filter_panel.h"
#include "ui/database/grid_action_bar.h"
#include "ui/database/pagination_bar.h"
#include "ui/database/sql_rows_model.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// A plain frame whose look comes entirely from the "divider" role in the style sheet.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

} // namespace

DataGrid::DataGrid(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_actions(new GridActionBar(controller, this))
    , m_filter(new FilterPanel(controller, this))
    , m_body(new QStackedWidget(this))
    , m_loadingPage(new QWidget(m_body))
    , m_ring(new ProgressRing(40, m_loadingPage))
    , m_empty(new EmptyState(
          database_glyphs::inbox, QStringLiteral("No data in this table"), QString(), m_body))
    , m_table(new QTableView(m_body))
    , m_model(new SqlRowsModel(this))
    , m_pagination(new PaginationBar(controller, this))
{
    setObjectName(QStringLiteral("dataGrid"));
    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("noData"));
    m_empty->setAction(MaterialIcon::add, QStringLiteral("Add Record"));

    m_table->setObjectName(QStringLiteral("dataTable"));
    m_table->setAccessibleName(QStringLiteral("Table data"));
    m_table->setModel(m_model);
    m_table->setCornerButtonEnabled(false);
    // The corner button still exists though disabled, so the first button child found gets a name
    // for screen readers.
    if (auto *corner = m_table->findChild<QAbstractButton *>())
        corner->setAccessibleName(QStringLiteral("Select all"));
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setShowGrid(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No in-place editing happens here; a cell edit starts from cellActivated and whatever listens
    // to it.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scroll bars are always shown, so the viewport does not change width when rows start or stop
    // overflowing.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setIconSize(QSize(14, 14));
    m_table->verticalHeader()->hide();
    // Every row has the same height, so the view never measures rows to lay them out.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->verticalHeader()->setMinimumSectionSize(rowHeight);
    QHeaderView *header = m_table->horizontalHeader();
    header->setFixedHeight(headerHeight);
    header->setDefaultSectionSize(columnWidth);
    // The minimum section width equals numberColumnWidth, so the number column can stay at its
    // base width.
    header->setMinimumSectionSize(numberColumnWidth);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // The last column fills whatever width is left over.
    header->setStretchLastSection(true);

    m_body->addWidget(m_table);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_loadingPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_actions);
    layout->addWidget(divider(this));
    layout->addWidget(m_filter);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_pagination);

    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The row-number column is not a field, so taps on it emit nothing. The row is the
        // position on the current page.
        if (index.column() != SqlRowsModel::numberColumn)
            Q_EMIT cellActivated(index.row(), m_model->columnName(index.column()));
    });
    // Enter opens the current cell like a tap, for whoever works the grid from the keyboard.
    m_table->installEventFilter(this);
    connect(m_empty, &EmptyState::actionTriggered, this, &DataGrid::addRecordRequested);
    using C = core::DatabaseController;
    connect(&m_controller.pageState(),
            &core::TablePageState::tableDataChanged,
            this,
            &DataGrid::showRows);
    connect(&m_controller.pageState(),
            &core::TablePageState::columnsChanged,
            this,
            &DataGrid::showRows);
    // Loading and filter-panel changes only need showState. Data and column changes go through
    // showRows, which ends in showState.
    for (auto signal : {&C::isLoadingChanged, &C::showFilterPanelChanged})
        connect(&m_controller, signal, this, &DataGrid::showState);
    connect(&m_controller.pageState(),
            &core::TablePageState::selectedTableChanged,
            this,
            &DataGrid::showState);
    connect(&m_controller, &C::totalRowsChanged, this, &DataGrid::showState);
    refreshTheme();
    // The model is filled from whatever the controller already holds, so a grid built after data
    // has loaded starts up to date.
    showRows();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_table->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()
            && current.column() != SqlRowsModel::numberColumn) {
            Q_EMIT cellActivated(current.row(), m_model->columnName(current.column()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DataGrid::showsTable() const
{
    return m_body->currentWidget() == m_table;
}

bool DataGrid::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

bool DataGrid::showsLoading() const
{
    return m_body->currentWidget() == m_loadingPage;
}

void DataGrid::showRows()
{
    const QStringList columns = m_controller.pageState().columns();
    // The comparison happens before setPage replaces the names. Unchanged columns keep the user's
    // widths across pages, while new columns reset each section from index 1 up to columnWidth.
    const bool sameColumns = columns == m_model->columnNames();
    m_model->setPage(columns, m_controller.pageState().tableData());
    QHeaderView *header = m_table->horizontalHeader();
    if (!sameColumns) {
        for (int column = 1; column < m_model->columnCount(); ++column)
            header->resizeSection(column, columnWidth);
    }
    // The usual width holds one digit beside the cell's padding; every further digit of the
    // last position widens it by its own width.
    const QFontMetrics metrics = m_table->fontMetrics();
    // With 250 rows, "250" is measured against "0", adding about two digits' width to the base
    // width. Under 10 rows, or with none, "1" is measured, so nothing is added. max() keeps a
    // negative difference from shrinking the column.
    const int extra = metrics.horizontalAdvance(QString::number(std::max(m_model->rowCount(), 1)))
                      - metrics.horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(SqlRowsModel::numberColumn, numberColumnWidth + std::max(extra, 0));
    showState();
}

void DataGrid::showState()
{
    m_filter->setVisible(m_controller.showFilterPanel());
    // Pagination shows only when a table is selected and it has at least one row in total.
    m_pagination->setVisible(!m_controller.pageState().selectedTable().isEmpty()
                             && m_controller.totalRows() >= 1);
    // Loading takes priority over everything else. A current page with no rows shows the empty
    // state, and only otherwise does the table appear.
    if (m_controller.isLoading())
        m_body->setCurrentWidget(m_loadingPage);
    else if (m_controller.pageState().tableData().isEmpty())
        m_body->setCurrentWidget(m_empty);
    else
        m_body->setCurrentWidget(m_table);
}

void DataGrid::refreshTheme()
{
    const ThemeColors colors = ThemeColors::of(*this);
    // The model receives the muted and primary colors and a code icon. The icon is rebuilt in the
    // new primary color on every theme change.
    m_model->setTheme(
        colors.muted, colors.primary, Icons::icon(MaterialIcon::code, colors.primary));
}

void DataGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base class handles the change first; a theme change then recolors the model's content.
    if (isThemeChange(event))
        refreshTheme();
}

} // namespace corvane::ui
