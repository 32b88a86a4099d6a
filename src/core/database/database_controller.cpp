/*
 * Drives the database page: it connects the shared session, lists databases and tables, opens a
 * table and pages through its rows, and publishes each value the view binds to. Database and table
 * flows are coroutines tagged with a request number taken from m_databaseRequest or
 * m_tableRequest. After every await a flow checks that its number is still current and that its
 * owner is still alive, so a newer selection or a closed page silently drops stale replies. Row
 * reading is shared with TablePageState, which calls back into loadTableData, while RecordEditor
 * and QueryEditor work on the same page state and MySQL service. onClose, reached once, ends all
 * of this.
 */
#include "core/database/database_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/database/database_dialogs.h"
#include "core/database/database_log.h"
#include "core/database/database_session.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/query_editor.h"
#include "core/database/record_editor.h"
#include "core/database/table_filter.h"
#include "core/storage/encryption_service.h"
#include "core/storage/secret_keys.h"

#include <QVariantMap>

#include <climits>

namespace corvane::core {

namespace {

const QString warning = QStringLiteral("Warning");

// Case-insensitive substring filter that keeps the original order. Query "db" keeps "MyDB" and
// "db_test"; an empty query returns every name unchanged.
QStringList matching(const QStringList &names, const QString &query)
{
    if (query.isEmpty())
        return names;
    const QString lowered = query.toLower();
    QStringList kept;
    for (const QString &name : names) {
        if (name.toLower().contains(lowered))
            kept.append(name);
    }
    return kept;
}

// Waits for a read started earlier. Its failure is kept (the first wins) instead of thrown, so
// that the caller still waits for every other read it started.
template<class T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> &read, std::exception_ptr &failure)
{
    // The read was started by the caller beforehand, so by the time it is awaited here it may
    // already be finished or still running alongside the others.
    try {
        T value = co_await read;
        co_return value;
    } catch (...) {
        // Later failures are swallowed so the caller reports only the first one, yet still waits
        // for every read to finish.
        if (!failure)
            failure = std::current_exception();
    }
    co_return std::nullopt;
}

// Rethrows the stored exception only to reach its message. Anything that is not a std::exception
// becomes a generic "Unknown failure" text.
QString textOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return failureText(error);
    } catch (...) {
        return failureText(Failure(QStringLiteral("Unknown failure")));
    }
}

} // namespace

// One page of rows, the column names the read returned, and the total row count under the same
// filter.
struct DatabaseController::PageReply
{
    QList<SqlRow> rows;
    QStringList columns;
    qint64 total = 0;
};

DatabaseController::DatabaseController(Ports ports,
                                       QString serverId,
                                       std::shared_ptr<DatabaseSession> session,
                                       EncryptionService &vault,
                                       StorageService &preferences,
                                       QObject *parent)
    : QObject(parent)
    , m_ports(ports)
    , m_session(std::move(session))
    , m_vault(vault)
    , m_mysql(std::make_unique<MySQLOverSSHService>(*m_session))
    , m_page(new TablePageState([this](int page) { return loadTableData(page); }, this))
    , m_records(new RecordEditor(
          *m_page, *m_mysql, ports.toaster, ports.dialogs, ports.recordDialogs, this))
    , m_query(new QueryEditor(*m_page, *m_mysql, ports.toaster, preferences, this))
    , m_serverId(std::move(serverId))
{
    // Page writes (from the record editor) also keep the loading indicator up, so the indicator is
    // recomputed whenever the page's writing state changes.
    connect(m_page, &TablePageState::isWritingChanged, this, &DatabaseController::showLoading);
}

DatabaseController::~DatabaseController()
{
    // Going through onClose only if it has not run yet means the close sequence runs exactly once,
    // whether the page closed first or the controller is simply destroyed.
    if (!m_page->isClosed())
        onClose();
}

void DatabaseController::onInit()
{
    connectServer();
}

void DatabaseController::onReady()
{
    m_query->loadQueryHistory();
}

namespace {

// Closes a session the controller has let go of; the task keeps it alive until then.
QCoro::Task<void> closeDetached(std::shared_ptr<DatabaseSession> session)
{
    // The session arrives by value as a shared_ptr, so it outlives the controller until disconnect
    // finishes.
    try {
        auto closing = session->disconnect();
        co_await closing;
    } catch (const std::exception &) {
        // Leaving the page does not wait for, or report, a connection that will not close.
    }
}

} // namespace

void DatabaseController::onClose()
{
    // Guards against a second close; everything below must run at most once.
    if (m_page->isClosed())
        return;
    m_page->close();
    // Bumping both request numbers makes every database or table flow still in flight discard its
    // reply when it resumes.
    ++m_databaseRequest;
    ++m_tableRequest;
    m_mysql->closeMySQL();
    // Every flow of the page ends here, while what it was handed (the page's dialogs, its
    // toaster) still exists; none is left to resume on a reply that comes after the page.
    m_mysql->abandonRuns();
    closeDetached(m_session);
}

void DatabaseController::toast(const QString &title, const QString &message)
{
    // Once the page is closed the toaster is not touched.
    if (!m_page->isClosed())
        m_ports.toaster.show(title, message);
}

QCoro::Task<void> DatabaseController::connectServer()
{
    // The session is held by the task: the page may be left while it connects.
    const std::shared_ptr<DatabaseSession> session = m_session;
    try {
        auto connecting = session->connect(m_serverId);
        co_await connecting;
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Connection error: ") + failureText(error);
    }
}

void DatabaseController::logOut()
{
    setConnected(false);
}

QCoro::Task<void> DatabaseController::connectDatabase(DatabaseConnection connection)
{
    // MySQL runs through the SSH session, so an unconnected session is refused up front with an
    // error toast and no busy state.
    if (!m_session->isConnected()) {
        if (!m_page->isClosed())
            m_ports.toaster.showError(
                QStringLiteral("SSH not connected. Please connect SSH first."), Toast::Role::Error);
        co_return;
    }
    // The busy scope raises the loading count for this flow, and the ownerAlive checks after each
    // await stop the flow once the controller is gone.
    BusyScope busy(this, &DatabaseController::setLoading);
    try {
        auto configuring = m_mysql->configureMySQLConnection(
            connection.host, connection.password, connection.port, connection.username);
        co_await configuring;
        if (!busy.ownerAlive())
            co_return;
        // The order is: configure MySQL, mark connected and publish the connection, save the
        // password in the vault under a key per server, then list databases.
        setConnected(true);
        m_currentConnection = connection;
        Q_EMIT currentConnectionChanged();
        auto storing
            = m_vault.storeCredentials(secretkeys::mysqlPassword(m_serverId), connection.password);
        co_await storing;
        if (!busy.ownerAlive())
            co_return;
        auto loading = loadDatabases();
        co_await loading;
    } catch (const std::exception &error) {
        if (!busy.ownerAlive())
            co_return;
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Connection error: ") + failureText(error);
        if (!m_page->isClosed())
            m_ports.toaster.show(Toast{QStringLiteral("Error"),
                                       QStringLiteral("Failed to connect: ") + failureText(error),
                                       Toast::Position::Bottom,
                                       Toast::Role::Error});
    }
}

QCoro::Task<void> DatabaseController::loadDatabases()
{
    // Without a configured MySQL link this is a silent no-op rather than an error.
    if (!m_mysql->isMySQLConnected())
        co_return;
    BusyScope busy(this, &DatabaseController::setLoading);
    try {
        auto listing = m_mysql->getDatabases();
        const QStringList names = co_await listing;
        if (!busy.ownerAlive())
            co_return;
        setDatabases(names);
        // The unfiltered list replaces any filter text the view still shows.
        setFilteredDatabases(names);
    } catch (const std::exception &error) {
        if (busy.ownerAlive() && !m_page->isClosed())
            m_ports.toaster.showFailure(QStringLiteral("load databases"), error);
    }
}

void DatabaseController::filterDatabases(const QString &query)
{
    setFilteredDatabases(matching(m_databases, query));
}

void DatabaseController::filterTables(const QString &query)
{
    // Same case-insensitive substring rule as matching, applied to table names from the page
    // state.
    const QString lowered = query.toLower();
    QList<TableInfo> kept;
    const QList<TableInfo> tables = m_page->tables();
    for (const TableInfo &table : tables) {
        if (query.isEmpty() || table.name.toLower().contains(lowered))
            kept.append(table);
    }
    setFilteredTables(kept);
}

void DatabaseController::resetTableState()
{
    // Clears everything tied to one table, including the structure cache and key info, and returns
    // the view to page 0 of the data view. The database and table lists are left alone.
    m_page->setSelectedTable(QString());
    m_page->setTableData({});
    m_page->setColumns({});
    m_page->setTableStructure({});
    setFilterConditions({});
    m_structureCache.clear();
    m_page->clearKeys();
    setMainView(0);
    m_page->setCurrentPage(0);
    setTotalRows(0);
}

QCoro::Task<void> DatabaseController::selectDatabase(QString name)
{
    // Taking a new database number invalidates older selectDatabase flows. The table number is
    // bumped too, so a table still loading from the previous database is dropped.
    const quint64 request = ++m_databaseRequest;
    ++m_tableRequest;
    setSelectedDatabase(name);
    BusyScope busy(this, &DatabaseController::setLoading);
    try {
        auto switching = m_mysql->useDatabase(name);
        co_await switching;
        if (!busy.ownerAlive() || request != m_databaseRequest)
            co_return;
        // loadTables reads m_databaseRequest without bumping it, so it counts as part of this
        // selection.
        auto loading = loadTables();
        co_await loading;
        if (!busy.ownerAlive() || request != m_databaseRequest)
            co_return;
        // The reset comes after the tables load, so a failed switch leaves the previous table
        // state in place. The filtered list is then set again from the fresh tables.
        resetTableState();
        setFilteredTables(m_page->tables());
    } catch (const std::exception &error) {
        if (busy.ownerAlive() && request == m_databaseRequest && !m_page->isClosed())
            m_ports.toaster.showFailure(QStringLiteral("select database"), error);
    }
}

void DatabaseController::toggleDatabaseExpand(const QString &name)
{
    // removeOne returns true only when the name was present, so a single call toggles membership.
    // The signal fires either way.
    if (!m_expandedDatabases.removeOne(name))
        m_expandedDatabases.append(name);
    Q_EMIT expandedDatabasesChanged();
}

QCoro::Task<void> DatabaseController::loadTables()
{
    if (m_selectedDatabase.isEmpty())
        co_return;
    // Borrows the current database number rather than taking a new one, so a later database
    // selection makes this listing stale.
    const quint64 request = m_databaseRequest;
    BusyScope busy(this, &DatabaseController::setLoading);
    try {
        auto listing = m_mysql->getTables();
        const QList<TableSummary> summaries = co_await listing;
        if (!busy.ownerAlive() || request != m_databaseRequest)
            co_return;
        QList<TableInfo> tables;
        tables.reserve(summaries.size());
        for (const TableSummary &summary : summaries)
            tables.append(summary.info());
        m_page->setTables(tables);
        setFilteredTables(tables);
    } catch (const std::exception &error) {
        if (busy.ownerAlive() && request == m_databaseRequest && !m_page->isClosed())
            m_ports.toaster.showFailure(QStringLiteral("load tables"), error);
    }
}

// Example: fields [id, name, id*] give columns [id, name], with the second description of id
// stored in slot 0.
void DatabaseController::applyStructure(const ColumnDescriptions &structure)
{
    // A column listed twice keeps its first place and its last description.
    ColumnDescriptions unique;
    QStringList names;
    for (const ColumnDescription &column : structure) {
        const qsizetype index = names.indexOf(column.field);
        if (index >= 0) {
            unique[index] = column;
        } else {
            names.append(column.field);
            unique.append(column);
        }
    }
    m_page->setTableStructure(unique);
    m_page->setColumns(names);
}

QCoro::Task<std::optional<QString>> DatabaseController::filterText(QString table)
{
    // Explicit conditions take precedence, and the search text is then ignored. With neither set
    // there is no filter.
    if (!m_filterConditions.isEmpty())
        co_return TableFilter::conditions(m_filterConditions);
    if (m_searchText.isEmpty())
        co_return std::nullopt;
    // The search text is copied before the await so an edit made meanwhile does not change this
    // read. Building the search needs the table's column list.
    const QString search = m_searchText;
    auto listing = m_mysql->getTableColumns(table);
    const QList<SqlRow> columns = co_await listing;
    co_return TableFilter::search(columns, search);
}

QCoro::Task<DatabaseController::PageReply> DatabaseController::readPage(
    QString table, int page, std::optional<QString> filter, std::optional<qint64> knownTotal)
{
    // Both reads are started before either is awaited. The count is skipped when the caller
    // already has a total.
    const QString order = TableFilter::order(m_sortColumn, m_sortAscending);
    std::optional<ColumnDescriptions> structure;
    if (!m_page->tableStructure().isEmpty())
        structure = m_page->tableStructure();
    // The count and the page are independent reads: each gets its own channel.
    std::optional<QCoro::Task<qint64>> counting;
    if (!knownTotal)
        counting.emplace(m_mysql->getTableRowCount(table, filter));
    auto reading = m_mysql->loadTableData(m_rowsPerPage,
                                          order.isEmpty() ? std::nullopt : std::optional(order),
                                          page,
                                          table,
                                          filter,
                                          structure);
    std::exception_ptr failure;
    // Both reads are awaited through settle even if the first one fails, so neither is left
    // running unobserved. The first failure is then rethrown.
    if (counting) {
        auto countSettled = settle(*counting, failure);
        knownTotal = co_await countSettled;
    }
    auto pageSettled = settle(reading, failure);
    const std::optional<TablePage> loaded = co_await pageSettled;
    if (failure)
        std::rethrow_exception(failure);
    // Reached only with no failure. In that case the page was read and the total came from either
    // the count or the caller.
    co_return PageReply{loaded->rows, loaded->columns, *knownTotal};
}

QCoro::Task<void> DatabaseController::selectTable(QString name)
{
    // A new table number supersedes any earlier selectTable or page load. The visible table is
    // cleared at once so stale rows never show under the new name.
    const quint64 request = ++m_tableRequest;
    m_page->setTableData({});
    m_page->setColumns({});
    m_page->setTableStructure({});
    setTotalRows(0);
    m_page->setCurrentPage(0);
    m_page->setSelectedTable(name);
    BusyScope busy(this, &DatabaseController::setLoading);
    const auto current = [&] { return busy.ownerAlive() && request == m_tableRequest; };

    // Structure, key and count do not wait for each other. The page needs the structure for
    // its select list; a table opened before is read at once with the structure it had then,
    // and read again only should the structure turn out to have changed.
    std::optional<QString> filter;
    if (!m_filterConditions.isEmpty())
        filter = TableFilter::conditions(m_filterConditions);
    const QString order = TableFilter::order(m_sortColumn, m_sortAscending);
    const std::optional<QString> orderText = order.isEmpty() ? std::nullopt : std::optional(order);
    auto describing = m_mysql->getTableStructure(name);
    auto keying = m_mysql->getPrimaryKeyColumns(name);
    // With search text the filter depends on the table's columns, so neither the count nor a
    // guessed page can start before the structure is known.
    const bool filterKnown = m_searchText.isEmpty();
    std::optional<QCoro::Task<qint64>> counting;
    std::optional<QCoro::Task<TablePage>> guessing;
    std::optional<ColumnDescriptions> guessedWith;
    if (filterKnown) {
        counting.emplace(m_mysql->getTableRowCount(name, filter));
        // A cached structure lets the first page be read in parallel with the describe instead of
        // after it.
        if (const auto it = m_structureCache.constFind(name); it != m_structureCache.constEnd()) {
            guessedWith = *it;
            guessing.emplace(
                m_mysql->loadTableData(m_rowsPerPage, orderText, 0, name, filter, *it));
        }
    }

    // Each read is settled with its own failure slot, because a structure failure aborts the flow,
    // a key failure only warns, and a count or page failure only matters if that result is used.
    std::exception_ptr structureFailure;
    auto describeSettled = settle(describing, structureFailure);
    const std::optional<ColumnDescriptions> structure = co_await describeSettled;
    std::exception_ptr keyFailure;
    auto keySettled = settle(keying, keyFailure);
    const std::optional<KeyColumns> key = co_await keySettled;
    std::exception_ptr countFailure;
    std::optional<qint64> total;
    if (counting) {
        auto countSettled = settle(*counting, countFailure);
        total = co_await countSettled;
    }
    std::exception_ptr guessFailure;
    std::optional<TablePage> guessed;
    if (guessing) {
        auto guessSettled = settle(*guessing, guessFailure);
        guessed = co_await guessSettled;
    }
    // Checked once after all parallel reads have settled, so a superseded selection never touches
    // the page.
    if (!current())
        co_return;
    if (structureFailure) {
        // A failed describe evicts the cache entry so the next open does not guess with it.
        m_structureCache.remove(name);
        const QString text = textOf(structureFailure);
        qCWarning(lcDatabase).noquote() << QStringLiteral("Error loading table structure: ") + text;
        toast(QStringLiteral("Error"), QStringLiteral("Failed to load table: ") + text);
        co_return;
    }
    m_structureCache.insert(name, *structure);
    applyStructure(*structure);
    if (keyFailure) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Warning: Failed to load primary key: ") + textOf(keyFailure);
    } else {
        m_page->setKeyColumns(name, *key);
    }

    try {
        if (countFailure)
            std::rethrow_exception(countFailure);
        PageReply reply;
        // An optional comparison: with no guess, guessedWith is empty and never equals the loaded
        // structure, so the page is read fresh. It is also reread when the cached structure
        // differs from the one just described.
        if (guessedWith == structure) {
            if (guessFailure)
                std::rethrow_exception(guessFailure);
            reply = PageReply{guessed->rows, guessed->columns, *total};
        } else {
            // Only the search case still needs its filter built. Otherwise the conditions computed
            // above are reused, and readPage counts rows itself when no count was started.
            if (!filterKnown) {
                auto filtering = filterText(name);
                filter = co_await filtering;
                if (!current())
                    co_return;
            }
            auto reading = readPage(name, 0, filter, total);
            reply = co_await reading;
            if (!current())
                co_return;
        }
        setTotalRows(reply.total);
        m_page->setTableData(reply.rows);
        // An empty column list from the read keeps the columns taken from the structure.
        if (!reply.columns.isEmpty())
            m_page->setColumns(reply.columns);
        setMainView(0);
    } catch (const std::exception &error) {
        if (!current())
            co_return;
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Error loading table data: ") + failureText(error);
        toast(QStringLiteral("Error"),
              QStringLiteral("Failed to load table data: ") + failureText(error));
    }
}

QCoro::Task<void> DatabaseController::loadTableStructure(QString name)
{
    // The caller awaits this and gets the describe failure rethrown after logging. A missing
    // primary key is only logged as a warning.
    QPointer<DatabaseController> self(this);
    auto describing = m_mysql->getTableStructure(name);
    ColumnDescriptions structure;
    try {
        structure = co_await describing;
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Error loading table structure: ") + failureText(error);
        throw;
    }
    // The guard pointer is checked after each await because the controller may have been destroyed
    // while the describe ran.
    if (!self)
        co_return;
    applyStructure(structure);
    try {
        auto keying = m_mysql->getPrimaryKeyColumns(name);
        const KeyColumns key = co_await keying;
        if (self)
            m_page->setKeyColumns(name, key);
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Warning: Failed to load primary key: ") + failureText(error);
    }
}

QCoro::Task<void> DatabaseController::loadTableData(int page)
{
    if (m_page->selectedTable().isEmpty() || m_selectedDatabase.isEmpty())
        co_return;
    // Bumping the table number makes this load supersede a table selection or an earlier page load
    // still in flight.
    const quint64 request = ++m_tableRequest;
    const QString table = m_page->selectedTable();
    BusyScope busy(this, &DatabaseController::setLoading);
    // The page index moves before the read, so the pager shows the requested page even while it
    // loads or if the load fails.
    m_page->setCurrentPage(page);
    const auto current = [&] { return busy.ownerAlive() && request == m_tableRequest; };
    try {
        auto filtering = filterText(table);
        const std::optional<QString> filter = co_await filtering;
        if (!current())
            co_return;
        auto reading = readPage(table, page, filter);
        const PageReply reply = co_await reading;
        if (!current())
            co_return;
        setTotalRows(reply.total);
        m_page->setTableData(reply.rows);
        if (!reply.columns.isEmpty())
            m_page->setColumns(reply.columns);
    } catch (const std::exception &error) {
        if (!current())
            co_return;
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Error loading table data: ") + failureText(error);
        toast(QStringLiteral("Error"),
              QStringLiteral("Failed to load table data: ") + failureText(error));
    }
}

bool DatabaseController::canGoNext() const
{
    // Example: 250 rows, 100 per page. On page 1, 200 < 250, so there is a next page; on page 2,
    // 300 is not below 250, so there is none.
    return qint64(m_page->currentPage() + 1) * m_rowsPerPage < m_totalRows;
}

bool DatabaseController::canGoPrevious() const
{
    return m_page->currentPage() > 0;
}

int DatabaseController::lastPage() const
{
    if (m_totalRows <= 0 || m_rowsPerPage <= 0)
        return 0;
    // Ceiling division less one. 250 rows at 100 per page gives (250+99)/100 - 1 = 2. An empty
    // table, or a non-positive page size, gives page 0.
    return int((m_totalRows + m_rowsPerPage - 1) / m_rowsPerPage) - 1;
}

QCoro::Task<void> DatabaseController::nextPage()
{
    if (!canGoNext())
        co_return;
    auto loading = loadTableData(m_page->currentPage() + 1);
    co_await loading;
}

QCoro::Task<void> DatabaseController::previousPage()
{
    if (!canGoPrevious())
        co_return;
    auto loading = loadTableData(m_page->currentPage() - 1);
    co_await loading;
}

QCoro::Task<void> DatabaseController::firstPage()
{
    auto loading = loadTableData(0);
    co_await loading;
}

QCoro::Task<void> DatabaseController::goToLastPage()
{
    auto loading = loadTableData(lastPage());
    co_await loading;
}

QCoro::Task<void> DatabaseController::refresh()
{
    // Called with no page argument, reloading with whatever page the declaration defaults to.
    auto loading = loadTableData();
    co_await loading;
}

QCoro::Task<void> DatabaseController::showAllRows()
{
    QPointer<DatabaseController> self(this);
    // Only large tables ask for confirmation. A declined dialog, or a controller gone during it,
    // leaves the page size unchanged.
    if (m_totalRows > showAllQuestionAbove) {
        auto asking = m_ports.dialogs.confirm(
            QStringLiteral("Show all rows"),
            QStringLiteral("This table has %1 rows. Loading them all at once may take a while "
                           "and use a lot of memory.")
                .arg(m_totalRows),
            QStringLiteral("Show all"),
            QStringLiteral("Cancel"));
        const bool agreed = co_await asking;
        if (!self || !agreed)
            co_return;
    }
    // One page then holds every row. An empty table falls back to 100, and a count beyond int
    // range is capped at INT_MAX.
    setRowsPerPage(m_totalRows < 1 ? 100 : int(std::min<qint64>(m_totalRows, INT_MAX)));
    auto loading = loadTableData(0);
    co_await loading;
}

void DatabaseController::toggleFilterPanel()
{
    setShowFilterPanel(!m_showFilterPanel);
}

QCoro::Task<void> DatabaseController::addFilterCondition()
{
    if (m_filterColumn.isEmpty()) {
        toast(warning, QStringLiteral("Please select a column"));
        co_return;
    }
    // Null tests (whatever FilterCondition::isNullTest accepts) need no value. Every other
    // operator requires one.
    if (!FilterCondition::isNullTest(m_filterOperator) && m_filterValue.isEmpty()) {
        toast(warning, QStringLiteral("Please enter a value"));
        co_return;
    }
    QList<FilterCondition> conditions = m_filterConditions;
    conditions.append(FilterCondition{m_filterColumn, m_filterOperator, m_filterValue});
    setFilterConditions(conditions);
    // The editor is reset to an empty column, "=" and no value before the reload, ready for the
    // next condition.
    setFilterColumn(QString());
    setFilterOperator(QStringLiteral("="));
    setFilterValue(QString());
    auto loading = loadTableData();
    co_await loading;
}

QCoro::Task<void> DatabaseController::clearAllFilters()
{
    // Drops both the condition list and the search text, so the reload reads the table unfiltered.
    setFilterConditions({});
    setSearchText(QString());
    auto loading = loadTableData();
    co_await loading;
}

QCoro::Task<std::optional<QString>> DatabaseController::getPrimaryKeyForTable(QString table)
{
    const QHash<QString, QString> &known = m_page->primaryKeys();
    // A cached key answers without a query. Only found keys are cached, so a table without one is
    // asked again on every call.
    if (const auto it = known.constFind(table); it != known.constEnd())
        co_return *it;
    QPointer<DatabaseController> self(this);
    auto asking = m_mysql->getPrimaryKey(table);
    const std::optional<QString> key = co_await asking;
    if (self && key)
        m_page->setPrimaryKey(table, *key);
    co_return key;
}

QCoro::Task<void> DatabaseController::createDb()
{
    QPointer<DatabaseController> self(this);
    auto asking = m_ports.dialogs.askName(
        QStringLiteral("Create Database"),
        QStringLiteral("Enter database name"),
        QStringLiteral("Create"),
        QStringLiteral("Cancel"),
        [self](QString typed) -> QCoro::Task<bool> {
            const QString name = typed.trimmed();
            if (!self)
                co_return true;
            if (name.isEmpty()) {
                if (!self->m_page->isClosed())
                    self->m_ports.toaster.show(Toast{warning,
                                                     QStringLiteral("Please enter a database name"),
                                                     Toast::Position::Top,
                                                     Toast::Role::Warning});
                co_return false;
            }
            // Started, not awaited: the dialog closes while the database is created.
            self->createDatabase(name);
            co_return true;
        });
    co_await asking;
}

QCoro::Task<void> DatabaseController::createDatabase(QString name)
{
    if (name.isEmpty()) {
        if (!m_page->isClosed())
            m_ports.toaster.showError(QStringLiteral("Database name cannot be empty"),
                                      Toast::Role::Error);
        co_return;
    }
    BusyScope busy(this, &DatabaseController::setLoading);
    try {
        // The connection check throws inside the try, so it is reported through the same failure
        // toast as a failed create.
        if (!m_mysql->isMySQLConnected())
            throw Failure(QStringLiteral("Not connected to MySQL server"));
        auto creating = m_mysql->createDatabase(name);
        co_await creating;
        if (!busy.ownerAlive())
            co_return;
        auto loading = loadDatabases();
        co_await loading;
        if (!busy.ownerAlive() || m_page->isClosed())
            co_return;
        m_ports.toaster.showSuccess(
            QStringLiteral("Database \"%1\" created successfully").arg(name), Toast::Role::Success);
    } catch (const std::exception &error) {
        if (busy.ownerAlive() && !m_page->isClosed())
            m_ports.toaster.showFailure(
                QStringLiteral("create database"), error, Toast::Role::Error);
    }
}

// ---- published values ----------------------------------------------------------------------

void DatabaseController::setLoading(bool loading)
{
    // Operations overlap; the flag stays up until the last of them ends.
    m_busy += loading ? 1 : -1;
    showLoading();
}

void DatabaseController::showLoading()
{
    // Loading shows while any flow holds the busy count or the page state reports a write in
    // progress.
    publish(this,
            m_isLoading,
            m_busy > 0 || m_page->isWriting(),
            &DatabaseController::isLoadingChanged);
}

void DatabaseController::setConnected(bool connected)
{
    publish(this, m_isConnected, connected, &DatabaseController::isConnectedChanged);
}

void DatabaseController::setDatabases(const QStringList &databases)
{
    publish(this, m_databases, databases, &DatabaseController::databasesChanged);
}

void DatabaseController::setFilteredDatabases(const QStringList &databases)
{
    publish(this, m_filteredDatabases, databases, &DatabaseController::filteredDatabasesChanged);
}

void DatabaseController::setFilteredTables(const QList<TableInfo> &tables)
{
    publish(this, m_filteredTables, tables, &DatabaseController::filteredTablesChanged);
}

void DatabaseController::setSelectedDatabase(const QString &name)
{
    publish(this, m_selectedDatabase, name, &DatabaseController::selectedDatabaseChanged);
}

void DatabaseController::setTotalRows(qint64 rows)
{
    publish(this, m_totalRows, rows, &DatabaseController::totalRowsChanged);
}

void DatabaseController::setFilterConditions(const QList<FilterCondition> &conditions)
{
    publish(this, m_filterConditions, conditions, &DatabaseController::filterConditionsChanged);
}

void DatabaseController::setShowFilterPanel(bool show)
{
    publish(this, m_showFilterPanel, show, &DatabaseController::showFilterPanelChanged);
}

void DatabaseController::setMainView(int view)
{
    publish(this, m_mainView, view, &DatabaseController::mainViewChanged);
}

void DatabaseController::setStructureTab(int tab)
{
    publish(this, m_structureTab, tab, &DatabaseController::structureTabChanged);
}

void DatabaseController::setRowsPerPage(int rows)
{
    // Values below 1 become 1, which keeps the page arithmetic in canGoNext and lastPage free of
    // division by zero.
    publish(this, m_rowsPerPage, std::max(rows, 1), &DatabaseController::rowsPerPageChanged);
}

void DatabaseController::setSearchText(const QString &text)
{
    publish(this, m_searchText, text, &DatabaseController::searchTextChanged);
}

void DatabaseController::setSortColumn(const QString &column)
{
    publish(this, m_sortColumn, column, &DatabaseController::sortColumnChanged);
}

void DatabaseController::setSortAscending(bool ascending)
{
    publish(this, m_sortAscending, ascending, &DatabaseController::sortAscendingChanged);
}

void DatabaseController::setFilterColumn(const QString &column)
{
    publish(this, m_filterColumn, column, &DatabaseController::filterColumnChanged);
}

void DatabaseController::setFilterOperator(const QString &op)
{
    // Operators outside FilterCondition::operators() are ignored, and the previous operator stays.
    if (FilterCondition::operators().contains(op))
        publish(this, m_filterOperator, op, &DatabaseController::filterOperatorChanged);
}

void DatabaseController::setFilterValue(const QString &value)
{
    publish(this, m_filterValue, value, &DatabaseController::filterValueChanged);
}

} // namespace corvane::core
