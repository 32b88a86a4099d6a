/*
 * Hosts one database browser page and chooses between the connection form and two layouts built on
 * demand. While the controller is disconnected the form shows. Once connected, showLayout picks
 * the desktop layout above desktopAbove pixels wide and the narrow one otherwise, checking again
 * on every resize and connection change. Each layout is built the first time it is needed and then
 * kept. The two name filters' texts live here, so a field in either layout seeds and updates its
 * twin. Record requests from both layouts go through addRecord, editRecord and deleteRecord to the
 * controller's record editor, and leaving goes back through the navigator.
 */
#include "ui/database/database_screen.h"

#include "core/app/navigator.h"
#include "core/app/service_registry.h"
#include "core/database/app_tab_controller.h"
#include "core/database/database_controller.h"
#include "core/database/record_editor.h"
#include "ui/database/connection_form.h"
#include "ui/database/data_grid.h"
#include "ui/database/database_desktop_view.h"
#include "ui/database/database_narrow_view.h"
#include "ui/database/database_tree.h"
#include "ui/database/main_toolbar.h"
#include "ui/database/narrow_data_page.h"
#include "ui/database/narrow_databases_page.h"
#include "ui/database/narrow_tables_page.h"
#include "ui/widgets/search_field.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Used when no query page factory is given: an empty widget that keeps the stack's third slot
// filled.
QWidget *emptyQueryPage(core::DatabaseController &, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("queryPlaceholder"));
    return page;
}

// Keeps a field showing the shared text without echoing the change back to it.
void showText(QLineEdit *field, const QString &text)
{
    // Each layout's handler writes the other layout's field; once the texts match this stops, so
    // the two fields don't keep calling each other back.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

DatabaseScreen::DatabaseScreen(core::DatabaseController &controller,
                               Ports ports,
                               const QString &host,
                               PageFactory queryPage,
                               QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_ports(ports)
    , m_queryPage(queryPage ? std::move(queryPage) : PageFactory(emptyQueryPage))
    , m_layouts(new QStackedWidget(this))
    , m_form(new ConnectionForm(host, m_layouts))
{
    setObjectName(QStringLiteral("databaseScreen"));
    m_layouts->addWidget(m_form);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layouts);

    connect(m_form,
            &ConnectionForm::connectRequested,
            this,
            [this](const core::DatabaseConnection &connection) {
                m_controller.connectDatabase(connection);
            });
    connect(m_form, &ConnectionForm::cancelRequested, this, &DatabaseScreen::leave);
    using C = core::DatabaseController;
    connect(&m_controller, &C::isLoadingChanged, m_form, &ConnectionForm::setBusy);
    connect(&m_controller, &C::isConnectedChanged, this, &DatabaseScreen::showLayout);
    // The form starts in the controller's current loading state, since setBusy otherwise only
    // follows later changes.
    m_form->setBusy(m_controller.isLoading());
    showLayout();
}

DatabaseScreen::~DatabaseScreen() = default;

bool DatabaseScreen::showsForm() const
{
    return m_layouts->currentWidget() == m_form;
}

bool DatabaseScreen::showsDesktop() const
{
    return m_desktop != nullptr && m_layouts->currentWidget() == m_desktop;
}

bool DatabaseScreen::showsNarrow() const
{
    return m_narrow != nullptr && m_layouts->currentWidget() == m_narrow;
}

void DatabaseScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize checks the width again, so crossing desktopAbove swaps the layouts live.
    showLayout();
}

void DatabaseScreen::showLayout()
{
    QWidget *shown = m_form;
    if (m_controller.isConnected())
        shown = width() > desktopAbove ? static_cast<QWidget *>(desktop()) : narrow();
    if (m_layouts->currentWidget() != shown)
        m_layouts->setCurrentWidget(shown);
}

DatabaseDesktopView *DatabaseScreen::desktop()
{
    if (m_desktop)
        return m_desktop;
    m_desktop = new DatabaseDesktopView(m_controller, m_queryPage, m_layouts);
    m_layouts->addWidget(m_desktop);
    DatabaseTree *tree = m_desktop->tree();
    QLineEdit *databaseFilter = tree->filterField();
    SearchField *tableFilter = m_desktop->toolbar()->tableFilter();
    // The fields are seeded before the handlers below exist, so seeding does not write back into
    // the shared texts.
    showText(databaseFilter, m_databaseQuery);
    showText(tableFilter, m_tableQuery);
    // A change records the shared text and, if the narrow layout has been built, mirrors it into
    // the matching search field.
    connect(databaseFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_databaseQuery = text;
        if (m_narrow)
            showText(m_narrow->databasesPage()->searchField(), text);
    });
    connect(tableFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_tableQuery = text;
        if (m_narrow)
            showText(m_narrow->tablesPage()->searchField(), text);
    });
    connect(m_desktop->tree(), &DatabaseTree::backRequested, this, &DatabaseScreen::leave);
    DataGrid *grid = m_desktop->dataGrid();
    connect(grid, &DataGrid::cellActivated, this, [this](int row, const QString &column) {
        m_controller.recordEditor().editCell(row, column);
    });
    connect(grid, &DataGrid::addRecordRequested, this, &DatabaseScreen::addRecord);
    return m_desktop;
}

DatabaseNarrowView *DatabaseScreen::narrow()
{
    if (m_narrow)
        return m_narrow;
    // The tab controller must exist before the view, which keeps a reference to it. With a
    // registry it is registered and looked up there; otherwise this screen owns it through
    // m_ownTabs.
    if (m_ports.registry != nullptr) {
        m_ports.registry->lazyPut<core::AppTabController>(
            [] { return std::make_unique<core::AppTabController>(); },
            /*recreate=*/true);
        m_tabs = &m_ports.registry->find<core::AppTabController>();
    } else {
        m_ownTabs = std::make_unique<core::AppTabController>();
        m_tabs = m_ownTabs.get();
    }
    m_narrow = new DatabaseNarrowView(m_controller, *m_tabs, m_ports.toaster, m_layouts);
    m_layouts->addWidget(m_narrow);
    SearchField *databaseSearch = m_narrow->databasesPage()->searchField();
    SearchField *tableSearch = m_narrow->tablesPage()->searchField();
    showText(databaseSearch, m_databaseQuery);
    showText(tableSearch, m_tableQuery);
    connect(databaseSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_databaseQuery = text;
        if (m_desktop)
            showText(m_desktop->tree()->filterField(), text);
    });
    connect(tableSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_tableQuery = text;
        if (m_desktop)
            showText(m_desktop->toolbar()->tableFilter(), text);
    });
    // Calls the controller's logOut first, then leaves the page.
    connect(m_narrow, &DatabaseNarrowView::logoutRequested, this, [this] {
        m_controller.logOut();
        leave();
    });
    NarrowDataPage *data = m_narrow->dataPage();
    connect(data, &NarrowDataPage::addRecordRequested, this, &DatabaseScreen::addRecord);
    connect(data, &NarrowDataPage::editRecordRequested, this, &DatabaseScreen::editRecord);
    connect(data, &NarrowDataPage::deleteRecordRequested, this, &DatabaseScreen::deleteRecord);
    return m_narrow;
}

// Both layouts ask for record changes the same way; the record editor's dialogs take it from
// there, each holding the row it was opened for.

void DatabaseScreen::addRecord()
{
    m_controller.recordEditor().showAddRecordDialog();
}

void DatabaseScreen::editRecord(int row)
{
    const QList<core::SqlRow> rows = m_controller.pageState().tableData();
    // The row indexes the current page's table data; a negative or too-large index, such as 3 on a
    // three-row page, does nothing.
    if (row < 0 || row >= rows.size())
        return;
    core::RecordEditor &records = m_controller.recordEditor();
    records.setSelectedRecord(rows.at(row));
    records.showEditRecordDialog();
}

void DatabaseScreen::deleteRecord(int row)
{
    const QList<core::SqlRow> rows = m_controller.pageState().tableData();
    // Same bounds check as editRecord; out-of-range rows are ignored.
    if (row >= 0 && row < rows.size())
        m_controller.recordEditor().deleteRecord(rows.at(row));
}

void DatabaseScreen::leave()
{
    m_ports.navigator.back();
}

} // namespace corvane::ui
