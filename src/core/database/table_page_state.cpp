/*
 * Holds what the database browser shows. Each setter hands its member, the new value and the
 * change signal to publish. Keys are kept per table in two hashes that are set and cleared
 * together. A counter of overlapping writes drives isWriting. reload runs the loader given at
 * construction.
 */
#include "core/database/table_page_state.h"

#include "core/app/published.h"

namespace corvane::core {

TablePageState::TablePageState(Loader load, QObject *parent)
    : QObject(parent)
    , m_load(std::move(load))
{}

void TablePageState::setTables(const QList<TableInfo> &tables)
{
    publish(this, m_tables, tables, &TablePageState::tablesChanged);
}

void TablePageState::setSelectedTable(const QString &name)
{
    publish(this, m_selectedTable, name, &TablePageState::selectedTableChanged);
}

void TablePageState::setTableData(const QList<SqlRow> &rows)
{
    publish(this, m_tableData, rows, &TablePageState::tableDataChanged);
}

void TablePageState::setColumns(const QStringList &columns)
{
    publish(this, m_columns, columns, &TablePageState::columnsChanged);
}

void TablePageState::setTableStructure(const ColumnDescriptions &structure)
{
    publish(this, m_tableStructure, structure, &TablePageState::tableStructureChanged);
}

void TablePageState::setCurrentPage(int page)
{
    publish(this, m_currentPage, page, &TablePageState::currentPageChanged);
}

void TablePageState::setKeyColumns(const QString &table, const KeyColumns &key)
{
    // A later call for the same table replaces its key. An empty key leaves any earlier
    // primary-key entry in place. primaryKeysChanged is emitted either way.
    m_keyColumns.insert(table, key);
    if (!key.isEmpty())
        m_primaryKeys.insert(table, key.first().name);
    Q_EMIT primaryKeysChanged();
}

void TablePageState::setPrimaryKey(const QString &table, const QString &column)
{
    m_primaryKeys.insert(table, column);
    Q_EMIT primaryKeysChanged();
}

void TablePageState::clearKeys()
{
    // Returns early when nothing is held, so no signal is emitted.
    if (m_primaryKeys.isEmpty() && m_keyColumns.isEmpty())
        return;
    m_primaryKeys.clear();
    m_keyColumns.clear();
    Q_EMIT primaryKeysChanged();
}

void TablePageState::setWriting(bool writing)
{
    // If two writes start, the count is 2; after one ends it is 1 and the flag stays true. The
    // flag turns false only when the count reaches 0.
    m_writes += writing ? 1 : -1;
    publish(this, m_isWriting, m_writes > 0, &TablePageState::isWritingChanged);
}

void TablePageState::close()
{
    // Only sets the flag; work already running is not stopped here.
    m_closed = true;
}

QCoro::Task<void> TablePageState::reload(int page)
{
    // Returns the loader's task; page defaults to 0.
    return m_load(page);
}

} // namespace corvane::core
