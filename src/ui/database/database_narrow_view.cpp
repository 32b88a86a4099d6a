/*
 * Builds the narrow-window browser: an app bar with title, refresh and log-out buttons, a stack of
 * the databases, tables and data pages, and a bottom navigation bar of three entries. The tab
 * controller's current page decides which page shows. showPage moves the stack and checks the
 * matching nav entry, and checking an entry asks the tab controller to switch. The stack indices,
 * the nav entry ids and the tab controller's page numbers must all run databases 0, tables 1, data
 * 2. The title follows the selected database, and the refresh button shows only while connected.
 */
#include "ui/database/database_narrow_view.h"

#include "core/database/app_tab_controller.h"
#include "core/database/database_controller.h"
#include "ui/database/assistant_clearance.h"
#include "ui/database/narrow_data_page.h"
#include "ui/database/narrow_databases_page.h"
#include "ui/database/narrow_tables_page.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/nav_item.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// The navigation strip, on the card colour with a hairline above it.
class NavBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills with the surface colour, then draws a one-pixel border-coloured line along the top
    // edge.
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors colors = ThemeColors::of(*this);
        QPainter painter(this);
        painter.fillRect(rect(), colors.surface);
        painter.fillRect(QRect(0, 0, width(), 1), colors.border);
    }
};

} // namespace

DatabaseNarrowView::DatabaseNarrowView(core::DatabaseController &controller,
                                       core::AppTabController &tabs,
                                       core::Toaster &toaster,
                                       QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_tabs(tabs)
    , m_pages(new QStackedWidget(this))
    , m_databases(new NarrowDatabasesPage(controller, toaster, m_pages))
    , m_tables(new NarrowTablesPage(controller, tabs, m_pages))
    , m_data(new NarrowDataPage(controller, m_pages))
{
    setObjectName(QStringLiteral("databaseNarrow"));
    m_pages->setObjectName(QStringLiteral("narrowPages"));
    m_pages->addWidget(m_databases);
    m_pages->addWidget(m_tables);
    m_pages->addWidget(m_data);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());
    auto *divider = new QFrame(this);
    divider->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(divider);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildBottomNav());

    using C = core::DatabaseController;
    connect(&m_controller, &C::selectedDatabaseChanged, this, &DatabaseNarrowView::showTitle);
    connect(&m_controller, &C::isConnectedChanged, this, &DatabaseNarrowView::showTitle);
    connect(
        &m_tabs, &core::AppTabController::currentPageChanged, this, &DatabaseNarrowView::showPage);
    // Both run once so the bar and the page match the controllers before any signal arrives.
    showTitle();
    showPage();
}

QWidget *DatabaseNarrowView::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("narrowAppBar"));
    m_title = new ElidedLabel(QString(), bar);
    m_title->setObjectName(QStringLiteral("narrowTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    m_refresh = new GlyphButton(
        MaterialIcon::refresh, QStringLiteral("Refresh"), 22, GlyphButton::Tone::heading, bar);
    m_refresh->setObjectName(QStringLiteral("narrowRefresh"));
    m_logout = new GlyphButton(
        MaterialIcon::logout, QStringLiteral("Log out"), 22, GlyphButton::Tone::heading, bar);
    m_logout->setObjectName(QStringLiteral("narrowLogout"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::l, Spacing::s, Spacing::s, Spacing::s);
    row->setSpacing(Spacing::xs);
    row->addWidget(m_title, 1);
    row->addWidget(m_refresh);
    row->addWidget(m_logout);
    // Refresh reloads the database list; log out only emits a signal and leaves the logging out to
    // whoever listens.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.loadDatabases(); });
    connect(m_logout, &QToolButton::clicked, this, &DatabaseNarrowView::logoutRequested);
    return bar;
}

QWidget *DatabaseNarrowView::buildBottomNav()
{
    auto *bar = new NavBar(this);
    bar->setObjectName(QStringLiteral("narrowBottomNav"));
    m_navGroup = new QButtonGroup(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, Spacing::xs, Spacing::s, Spacing::xs);
    row->setSpacing(0);
    const std::pair<MaterialIcon, QString> entries[]
        = {{MaterialIcon::storage, QStringLiteral("Databases")},
           {MaterialIcon::tableChart, QStringLiteral("Tables")},
           {MaterialIcon::viewList, QStringLiteral("Data")}};
    for (const auto &[glyph, label] : entries) {
        auto *item = new NavItem(glyph, label, NavItem::Shape::column, bar);
        item->setCheckable(true);
        item->setObjectName(QStringLiteral("nav") + label);
        // Each entry's button id is its position, so ids run 0, 1, 2 in the order of the entries
        // above, matching the stack's page indices.
        m_navGroup->addButton(item, int(m_navItems.size()));
        m_navItems << item;
        row->addWidget(item);
    }
    // The last entry sits where the window's assistant button floats.
    new AssistantClearance(*bar, [row](int room) {
        // The callback receives the width to keep free and widens only the right margin by it; the
        // other margins stay as set above.
        row->setContentsMargins(Spacing::s, Spacing::xs, Spacing::s + room, Spacing::xs);
    });
    // Chosen by a click, a key or assistive technology's toggle alike; checking the entry of
    // the page already shown asks for nothing.
    connect(m_navGroup, &QButtonGroup::idToggled, this, [this](int page, bool checked) {
        // Without the page check, the setChecked in showPage would ask the tab controller to
        // switch to the page it is already on.
        if (checked && page != m_tabs.currentPage())
            m_tabs.switchToTab(page);
    });
    return bar;
}

QWidget *DatabaseNarrowView::currentPage() const
{
    return m_pages->currentWidget();
}

void DatabaseNarrowView::showTitle()
{
    const QString database = m_controller.selectedDatabase();
    // With no database selected, the fixed app title stands in.
    m_title->setText(database.isEmpty() ? QStringLiteral("Corvane") : database);
    m_refresh->setVisible(m_controller.isConnected());
}

void DatabaseNarrowView::showPage()
{
    const int page = m_tabs.currentPage();
    m_pages->setCurrentIndex(page);
    // value returns nullptr for a page outside the three entries, so an unknown page checks
    // nothing. Otherwise the exclusive button group unchecks the previously checked entry.
    if (NavItem *item = m_navItems.value(page))
        item->setChecked(true);
}

} // namespace corvane::ui
