/*
 * Lists the controller's filtered databases as entries in a scrolling column, and switches to an
 * empty-state panel when the filter leaves none. Typing in the search field asks the controller to
 * filter. The controller's filteredDatabasesChanged and selectedDatabaseChanged signals both call
 * rebuild, which discards every entry and creates fresh ones, so the list and its check mark
 * follow the controller. Clicking an entry calls choose, which starts a coroutine that is not
 * awaited: it selects the database and then shows a success toast.
 */
#include "ui/database/narrow_databases_page.h"

#include "core/app/toaster.h"
#include "core/database/database_controller.h"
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

// Takes guarded pointers and takes the name by value, so the name lives in the coroutine frame
// and, after the await, it can test whether the controller or the page has been destroyed.
QCoro::Task<void> selectAndTell(QPointer<core::DatabaseController> controller,
                                core::Toaster &toaster,
                                QPointer<QWidget> page,
                                QString name)
{
    auto selecting = controller->selectDatabase(name);
    co_await selecting;
    // Leaving the page while it loads ends the route; nothing is left to tell.
    if (!controller || !page)
        co_return;
    // Reached only once selectDatabase has finished and both objects still exist; for example,
    // choosing "shop" shows "Database selected: shop".
    toaster.show(core::Toast{QStringLiteral("Success"),
                             QStringLiteral("Database selected: ") + name,
                             core::Toast::Position::Bottom,
                             core::Toast::Role::Success});
}

} // namespace

NarrowDatabasesPage::NarrowDatabasesPage(core::DatabaseController &controller,
                                         core::Toaster &toaster,
                                         QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_toaster(toaster)
    , m_search(new SearchField(this))
    , m_body(new QStackedWidget(this))
    , m_scroll(new QScrollArea(m_body))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new EmptyState(
          MaterialIcon::storage, QStringLiteral("No databases found"), QString(), m_body))
{
    setObjectName(QStringLiteral("databasesPage"));
    m_search->setObjectName(QStringLiteral("databaseSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search databases..."));
    m_search->setAccessibleName(QStringLiteral("Search databases"));
    m_listLayout->setContentsMargins(Spacing::m, 0, Spacing::m, Spacing::m);
    m_listLayout->setSpacing(Spacing::xs);
    // The stretch stays after every entry because rebuild inserts entries at indices before it, so
    // a short list sits at the top instead of spreading out.
    m_listLayout->addStretch(1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_empty->setObjectName(QStringLiteral("noDatabases"));
    m_body->addWidget(m_scroll);
    m_body->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Spacing::m, 0, 0);
    layout->setSpacing(Spacing::m);
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(Spacing::m, 0, Spacing::m, 0);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    layout->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller.filterDatabases(text);
    });
    using C = core::DatabaseController;
    connect(&m_controller, &C::filteredDatabasesChanged, this, &NarrowDatabasesPage::rebuild);
    connect(&m_controller, &C::selectedDatabaseChanged, this, &NarrowDatabasesPage::rebuild);
    // Fills the list once for the controller's current state; later fills come only from the two
    // connected signals.
    rebuild();
}

NarrowListEntry *NarrowDatabasesPage::entry(const QString &name) const
{
    // Linear scan by displayed name; returns the first match, or nullptr when the name is not in
    // the current filtered list.
    for (NarrowListEntry *entry : m_entries) {
        if (entry->name() == name)
            return entry;
    }
    return nullptr;
}

bool NarrowDatabasesPage::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

void NarrowDatabasesPage::choose(const QString &name)
{
    selectAndTell(QPointer<core::DatabaseController>(&m_controller), m_toaster, this, name);
}

void NarrowDatabasesPage::rebuild()
{
    // An entry may be the one whose click led here, so it goes once its signal has returned.
    for (NarrowListEntry *entry : std::as_const(m_entries)) {
        entry->hide();
        m_listLayout->removeWidget(entry);
        entry->deleteLater();
    }
    m_entries.clear();
    const QStringList databases = m_controller.filteredDatabases();
    // An empty filter result, for example a search that matches nothing, shows the empty state;
    // otherwise the scroll area is shown.
    m_body->setCurrentWidget(databases.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    int at = 0;
    for (const QString &name : databases) {
        auto *entry = new NarrowListEntry(MaterialIcon::storage, name, false, m_list);
        entry->setObjectName(QStringLiteral("database_") + name);
        // Checks the entry whose name equals the controller's selected database.
        entry->setSelected(name == m_controller.selectedDatabase());
        connect(entry, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        // Inserting at 0, 1, 2 and so on keeps the controller's order and leaves the stretch last.
        m_listLayout->insertWidget(at++, entry);
        m_entries << entry;
    }
}

} // namespace corvane::ui
