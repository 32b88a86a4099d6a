/*
 * Builds the toolbar's left-hand chips from the controller's state and keeps a fixed-width table
 * filter on the right. Every connected controller or page-state signal runs showState, which
 * discards all the chips and builds them again. Because of that, the chip pointers returned by the
 * accessors change after each update. The table and query chips switch the controller's main view,
 * and the filter text goes to the controller on every change.
 */
#include "ui/database/main_toolbar.h"

#include "core/database/database_controller.h"
#include "ui/database/database_chip.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/search_field.h"

#include <QHBoxLayout>

namespace corvane::ui {

namespace {
// Main view indices passed to setMainView and compared with mainView().
constexpr int dataGridView = 0;
constexpr int queryView = 2;
} // namespace

MainToolbar::MainToolbar(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("mainToolbar"));
    setFixedHeight(barHeight);
    m_filter = new SearchField(this);
    m_filter->setObjectName(QStringLiteral("tableFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Table filter..."));
    m_filter->setAccessibleName(QStringLiteral("Table filter"));
    m_filter->setFixedWidth(filterWidth);

    // Chips go in their own layout ahead of the stretch, so they stay on the left while the filter
    // stays at the right edge.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::m, 0, Spacing::m, 0);
    row->setSpacing(Spacing::s);
    m_chips = new QHBoxLayout;
    m_chips->setSpacing(Spacing::s);
    row->addLayout(m_chips);
    row->addStretch(1);
    row->addWidget(m_filter);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller.filterTables(text);
    });
    using C = core::DatabaseController;
    connect(&m_controller, &C::currentConnectionChanged, this, &MainToolbar::showState);
    connect(&m_controller, &C::selectedDatabaseChanged, this, &MainToolbar::showState);
    connect(&m_controller.pageState(),
            &core::TablePageState::selectedTableChanged,
            this,
            &MainToolbar::showState);
    connect(&m_controller, &C::mainViewChanged, this, &MainToolbar::showState);
    showState();
}

void MainToolbar::showState()
{
    // Hiding takes each old chip off screen at once, while deleteLater defers its destruction to
    // the event loop. This keeps a chip alive if this code runs from inside that chip's own click
    // handler.
    for (DatabaseChip *chip : {m_connection, m_database, m_table, m_query}) {
        if (chip) {
            chip->hide();
            chip->deleteLater();
        }
    }
    m_connection = m_database = m_table = m_query = nullptr;

    const auto &connection = m_controller.currentConnection();
    // Falls back to "localhost" when there is no connection or its host is empty. The port falls
    // back to 3306 only when there is no connection. A host "db" with port 5432 reads "db:5432".
    const QString host = connection && !connection->host.isEmpty() ? connection->host
                                                                   : QStringLiteral("localhost");
    const int port = connection ? connection->port : 3306;
    m_connection = new DatabaseChip(
        host + QLatin1Char(':') + QString::number(port), MaterialIcon::link, false, this);
    m_connection->setObjectName(QStringLiteral("connectionChip"));
    m_chips->addWidget(m_connection);

    if (!m_controller.selectedDatabase().isEmpty()) {
        m_database
            = new DatabaseChip(QStringLiteral("Database: ") + m_controller.selectedDatabase(),
                               MaterialIcon::storage,
                               false,
                               this);
        m_database->setObjectName(QStringLiteral("databaseChip"));
        m_chips->addWidget(m_database);
    }
    // Table and Query chips exist only while a table is selected, and each is marked active when
    // the main view equals its index.
    if (!m_controller.pageState().selectedTable().isEmpty()) {
        m_table
            = new DatabaseChip(QStringLiteral("Table: ") + m_controller.pageState().selectedTable(),
                               MaterialIcon::tableChart,
                               true,
                               this);
        m_table->setObjectName(QStringLiteral("tableChip"));
        m_table->setActive(m_controller.mainView() == dataGridView);
        m_query = new DatabaseChip(QStringLiteral("Query"), MaterialIcon::code, true, this);
        m_query->setObjectName(QStringLiteral("queryChip"));
        m_query->setActive(m_controller.mainView() == queryView);
        // These connections end when the chip is destroyed, so rebuilding does not pile up
        // handlers.
        connect(m_table, &QAbstractButton::clicked, this, [this] {
            m_controller.setMainView(dataGridView);
        });
        connect(m_query, &QAbstractButton::clicked, this, [this] {
            m_controller.setMainView(queryView);
        });
        m_chips->addWidget(m_table);
        m_chips->addWidget(m_query);
    }
}

} // namespace corvane::ui
