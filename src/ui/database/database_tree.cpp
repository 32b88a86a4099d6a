/*
 * Shows the connected server's databases as a scrolling list of rows, with the tables of each
 * expanded database listed under it. A header holds back, create, filter and refresh controls, and
 * a footer names the selected database. The list keeps no lasting state: rebuild discards every
 * row and recreates them from the controller's filtered databases, expanded set and filtered
 * tables. It then narrows the tables further by the table query set from outside. rebuild runs
 * whenever any of those or the selected table changes. Clicking a database selects and then
 * expands it through openDatabase, and clicking a table asks the controller to select it.
 */
#include "ui/database/database_tree.h"

#include "core/database/database_controller.h"
#include "core/database/database_texts.h"
#include "ui/database/database_tree_row.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int headerHeight = 48;
constexpr int footerHeight = 24;
constexpr int filterWidth = 120;

// Opening a database first selects it, so that the tables shown under it are its own.
QCoro::Task<void> openDatabase(QPointer<core::DatabaseController> controller, QString name)
{
    auto selecting = controller->selectDatabase(name);
    co_await selecting;
    if (controller)
        controller->toggleDatabaseExpand(name);
}

} // namespace

DatabaseTree::DatabaseTree(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("databaseTree"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(paneWidth);

    // Built without a parent; the scroll area and the stack take ownership once the widgets are
    // set into place.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("databaseTreeList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);
    m_listLayout->setSpacing(0);
    // The stretch stays last, below every row rebuild inserts, so a short list packs at the top.
    m_listLayout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_empty
        = new EmptyState(MaterialIcon::storage, QStringLiteral("No databases found"), QString());
    m_empty->setObjectName(QStringLiteral("noDatabases"));
    m_body = new QStackedWidget;
    m_body->addWidget(m_scroll);
    m_body->addWidget(m_empty);

    m_footer = new QLabel;
    m_footer->setObjectName(QStringLiteral("treeFooter"));
    m_footer->setProperty("role", QStringLiteral("caption"));
    m_footer->setFixedHeight(footerHeight);
    m_footer->setContentsMargins(Spacing::m, 0, Spacing::m, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto *top = new QFrame;
    top->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(top);
    layout->addWidget(m_body, 1);
    auto *bottom = new QFrame;
    bottom->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(bottom);
    layout->addWidget(m_footer);

    using C = core::DatabaseController;
    // Any of these three changes makes the rows stale, so each one triggers a full rebuild.
    for (auto signal :
         {&C::filteredDatabasesChanged, &C::filteredTablesChanged, &C::expandedDatabasesChanged})
        connect(&m_controller, signal, this, &DatabaseTree::rebuild);
    connect(&m_controller.pageState(),
            &core::TablePageState::selectedTableChanged,
            this,
            &DatabaseTree::rebuild);
    connect(&m_controller, &C::selectedDatabaseChanged, this, &DatabaseTree::showFooter);
    rebuild();
    showFooter();
}

QWidget *DatabaseTree::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("treeHeader"));
    header->setFixedHeight(headerHeight);
    m_back = new GlyphButton(
        MaterialIcon::arrowBack, QStringLiteral("Back"), 20, GlyphButton::Tone::heading, header);
    m_back->setObjectName(QStringLiteral("treeBack"));
    m_create = new QPushButton(QStringLiteral("Create DB"), header);
    m_create->setObjectName(QStringLiteral("createDatabaseButton"));
    m_create->setProperty("kind", QStringLiteral("text"));
    m_create->setCursor(Qt::PointingHandCursor);
    // Narrow as it is, the field gives its whole width to the text and its hint.
    m_filter = new QLineEdit(header);
    m_filter->setStyleSheet(QStringLiteral("QLineEdit { padding: 6px 6px; font-size: 13px; }"));
    m_filter->setObjectName(QStringLiteral("databaseFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Database filter"));
    m_filter->setAccessibleName(QStringLiteral("Database filter"));
    m_filter->setFixedWidth(filterWidth);
    m_refresh = new GlyphButton(MaterialIcon::refresh,
                                QStringLiteral("Refresh databases"),
                                20,
                                GlyphButton::Tone::heading,
                                header);
    m_refresh->setObjectName(QStringLiteral("treeRefresh"));

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(Spacing::xs, 0, Spacing::xs, 0);
    row->setSpacing(Spacing::xs);
    row->addWidget(m_back);
    row->addWidget(m_create);
    row->addStretch(1);
    row->addWidget(m_filter);
    row->addWidget(m_refresh);

    connect(m_back, &QToolButton::clicked, this, &DatabaseTree::backRequested);
    connect(m_create, &QPushButton::clicked, this, [this] { m_controller.createDb(); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.loadDatabases(); });
    // The database filter goes to the controller, which narrows filteredDatabases and so triggers
    // rebuild. The table query, by contrast, is held here and applied locally.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller.filterDatabases(text);
    });
    return header;
}

void DatabaseTree::setTableQuery(const QString &query)
{
    // An unchanged query skips the rebuild, since every rebuild deletes and recreates all rows.
    if (query == m_tableQuery)
        return;
    m_tableQuery = query;
    rebuild();
}

bool DatabaseTree::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

DatabaseTreeRow *DatabaseTree::databaseRow(const QString &name) const
{
    // Linear search over the current rows that returns the first match, or nullptr when none
    // matches. A returned row is deleted at the next rebuild.
    for (DatabaseTreeRow *row : m_rows) {
        if (row->kind() == DatabaseTreeRow::Kind::database && row->name() == name)
            return row;
    }
    return nullptr;
}

DatabaseTreeRow *DatabaseTree::tableRow(const QString &name) const
{
    for (DatabaseTreeRow *row : m_rows) {
        if (row->kind() == DatabaseTreeRow::Kind::table && row->name() == name)
            return row;
    }
    return nullptr;
}

void DatabaseTree::rebuild()
{
    const QWidget *focused = focusWidget();
    // Focus is checked before the rows go, so it can be put back after the focused row is deleted.
    const bool hadFocus = focused != nullptr && m_list->isAncestorOf(focused);
    // A row may be the one whose click led here, so it goes once its signal has returned.
    for (DatabaseTreeRow *row : std::as_const(m_rows)) {
        row->hide();
        m_listLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();

    const QStringList databases = m_controller.filteredDatabases();
    // An empty filtered list shows the empty state instead of the scroll area; the loop below then
    // creates no rows.
    m_body->setCurrentWidget(databases.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    const QStringList expanded = m_controller.expandedDatabases();
    // The query is lowered once and compared with each lowered table name, so the match ignores
    // case; an empty query matches every table.
    const QString query = m_tableQuery.toLower();
    int at = 0;
    for (const QString &name : databases) {
        auto *row = new DatabaseTreeRow(DatabaseTreeRow::Kind::database, name, m_list);
        const bool open = expanded.contains(name);
        row->setHighlighted(open);
        connect(row, &QAbstractButton::clicked, this, [this, name] {
            openDatabase(QPointer<core::DatabaseController>(&m_controller), name);
        });
        // Inserting at a running index keeps rows in order above the trailing stretch: a database,
        // its tables, then the next database.
        m_listLayout->insertWidget(at++, row);
        m_rows << row;
        if (!open)
            continue;
        // Only expanded databases get table rows under them.
        for (const core::TableInfo &table : m_controller.filteredTables()) {
            if (!table.name.toLower().contains(query))
                continue;
            auto *tableRow = new DatabaseTreeRow(DatabaseTreeRow::Kind::table, table.name, m_list);
            tableRow->setHighlighted(table.name == m_controller.pageState().selectedTable());
            // Tables with a row count of zero get no size text.
            if (table.rowCount > 0)
                tableRow->setSizeText(core::DatabaseTexts::sizeText(table.dataLength));
            const QString tableName = table.name;
            connect(tableRow, &QAbstractButton::clicked, this, [this, tableName] {
                m_controller.selectTable(tableName);
            });
            m_listLayout->insertWidget(at++, tableRow);
            m_rows << tableRow;
        }
    }
    // Focus goes to the first new row when it was in the list before, since the row it was on is
    // gone.
    if (hadFocus && !m_rows.isEmpty())
        m_rows.first()->setFocus();
}

void DatabaseTree::showFooter()
{
    const QString selected = m_controller.selectedDatabase();
    m_footer->setText(selected.isEmpty() ? QStringLiteral("Not connected")
                                         : QStringLiteral("Database: ") + selected);
}

} // namespace corvane::ui
