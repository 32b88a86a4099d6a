/*
 * Shows the selected database's tables as card entries, each with its row count and size, below a
 * search field. An outer stack switches between a "select a database first" panel and the
 * searchable content. An inner stack switches between the card list and a "no tables" panel.
 * rebuild recreates every card whenever the filtered tables, the selected database or the selected
 * table change, and typing asks the controller to filter. Clicking a card runs a coroutine that is
 * not awaited: it selects the table and then switches the app to the data tab.
 */
#include "ui/database/narrow_tables_page.h"

#include "core/database/app_tab_controller.h"
#include "core/database/database_controller.h"
#include "core/database/database_texts.h"
#include "ui/database/narrow_list_entry.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/search_field.h"

#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Waits for selectTable to finish, then switches tabs only if both controllers still exist, which
// it checks through the guarded pointers.
QCoro::Task<void> openTable(QPointer<core::DatabaseController> controller,
                            QPointer<core::AppTabController> tabs,
                            QString name)
{
    auto selecting = controller->selectTable(name);
    co_await selecting;
    if (controller && tabs)
        tabs->switchToTab(core::AppTabController::data);
}

} // namespace

NarrowTablesPage::NarrowTablesPage(core::DatabaseController &controller,
                                   core::AppTabController &tabs,
                                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_tabs(tabs)
    , m_pages(new QStackedWidget(this))
    , m_noDatabase(new EmptyState(
          MaterialIcon::warning, QStringLiteral("Select a database first"), QString(), m_pages))
    , m_content(new QWidget(m_pages))
    , m_search(new SearchField(m_content))
    , m_body(new QStackedWidget(m_content))
    , m_scroll(new QScrollArea(m_body))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new EmptyState(
          MaterialIcon::tableChart, QStringLiteral("No tables found"), QString(), m_body))
{
    setObjectName(QStringLiteral("tablesPage"));
    m_noDatabase->setObjectName(QStringLiteral("noDatabaseSelected"));
    m_search->setObjectName(QStringLiteral("tableSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search tables..."));
    m_search->setAccessibleName(QStringLiteral("Search tables"));
    m_listLayout->setContentsMargins(Spacing::m, 0, Spacing::m, Spacing::m);
    m_listLayout->setSpacing(Spacing::s);
    m_listLayout->addStretch(1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_empty->setObjectName(QStringLiteral("noTables"));
    m_body->addWidget(m_scroll);
    m_body->addWidget(m_empty);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, Spacing::m, 0, 0);
    content->setSpacing(Spacing::m);
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(Spacing::m, 0, Spacing::m, 0);
    searchRow->addWidget(m_search);
    content->addLayout(searchRow);
    content->addWidget(m_body, 1);
    m_pages->addWidget(m_noDatabase);
    m_pages->addWidget(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller.filterTables(text);
    });
    using C = core::DatabaseController;
    connect(&m_controller, &C::filteredTablesChanged, this, &NarrowTablesPage::rebuild);
    connect(&m_controller, &C::selectedDatabaseChanged, this, &NarrowTablesPage::rebuild);
    // The selected table lives in the controller's page state, so this signal is what moves the
    // check mark between cards.
    connect(&m_controller.pageState(),
            &core::TablePageState::selectedTableChanged,
            this,
            &NarrowTablesPage::rebuild);
    // Initial fill for the current state; after this, only the three connected signals trigger a
    // refill.
    rebuild();
}

NarrowListEntry *NarrowTablesPage::entry(const QString &name) const
{
    for (NarrowListEntry *entry : m_entries) {
        if (entry->name() == name)
            return entry;
    }
    return nullptr;
}

bool NarrowTablesPage::showsNoDatabase() const
{
    return m_pages->currentWidget() == m_noDatabase;
}

bool NarrowTablesPage::showsEmptyState() const
{
    // The inner stack may be on its empty panel while the outer one shows the no-database panel,
    // so both levels are checked.
    return m_pages->currentWidget() == m_content && m_body->currentWidget() == m_empty;
}

void NarrowTablesPage::choose(const QString &name)
{
    openTable(QPointer<core::DatabaseController>(&m_controller),
              QPointer<core::AppTabController>(&m_tabs),
              name);
}

void NarrowTablesPage::rebuild()
{
    // Hiding and detaching make the old cards vanish at once, while deleteLater defers destruction
    // until control returns to the event loop, so a card whose click led to this refill is not
    // destroyed inside its own signal.
    for (NarrowListEntry *entry : std::as_const(m_entries)) {
        entry->hide();
        m_listLayout->removeWidget(entry);
        entry->deleteLater();
    }
    m_entries.clear();
    // An empty selected-database name means none is chosen, which shows the warning panel; the
    // inner list is still rebuilt underneath it.
    m_pages->setCurrentWidget(m_controller.selectedDatabase().isEmpty()
                                  ? static_cast<QWidget *>(m_noDatabase)
                                  : m_content);
    const QList<core::TableInfo> tables = m_controller.filteredTables();
    m_body->setCurrentWidget(tables.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    int at = 0;
    for (const core::TableInfo &table : tables) {
        auto *entry = new NarrowListEntry(MaterialIcon::tableChart, table.name, true, m_list);
        entry->setObjectName(QStringLiteral("table_") + table.name);
        // For example, 1200 rows gives "1200 rows • " followed by the text sizeText makes from the
        // data length.
        entry->setSubtitle(QString::number(table.rowCount) + QStringLiteral(" rows • ")
                           + core::DatabaseTexts::sizeText(table.dataLength));
        entry->setSelected(table.name == m_controller.pageState().selectedTable());
        // Every card gets a chevron, but paintEvent draws the check instead while the card is
        // selected.
        entry->setTrailing(MaterialIcon::chevronRight);
        // Copied out so the lambda captures its own string instead of referring into the loop's
        // list.
        const QString name = table.name;
        connect(entry, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        // Inserted before the stretch added in the constructor, which keeps the controller's order
        // at the top of the list.
        m_listLayout->insertWidget(at++, entry);
        m_entries << entry;
    }
}

} // namespace corvane::ui
