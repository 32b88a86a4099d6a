#pragma once

#include "core/database/column_description.h"
#include "core/database/key_column.h"
#include "core/database/sql_row.h"
#include "core/database/table_info.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace corvane::core {

// What the database browser shows of its open database and table: the tables there are, the
// selected table with its structure and key, and the page of rows on screen. The controller
// fills it as it reads; the record editor and the SQL editor read it and change what they may
// (a row they wrote, the page read again) through its public methods, so that none of them
// needs the controller's inside. It also tells them when the browser page was left, after which
// nothing they finish is shown.
class TablePageState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TablePageState)
    Q_PROPERTY(QList<corvane::core::TableInfo> tables READ tables NOTIFY tablesChanged)
    Q_PROPERTY(QString selectedTable READ selectedTable NOTIFY selectedTableChanged)
    Q_PROPERTY(QList<corvane::core::SqlRow> tableData READ tableData NOTIFY tableDataChanged)
    Q_PROPERTY(QStringList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool isWriting READ isWriting NOTIFY isWritingChanged)

public:
    // Reads the given page of the selected table, with the filters and order it is shown with.
    using Loader = std::function<QCoro::Task<void>(int page)>;

    explicit TablePageState(Loader load, QObject *parent = nullptr);

    // The tables of the selected database.
    QList<TableInfo> tables() const { return m_tables; }
    QString selectedTable() const { return m_selectedTable; }
    QList<SqlRow> tableData() const { return m_tableData; }
    QStringList columns() const { return m_columns; }
    // The selected table's columns in order, each with its description.
    const ColumnDescriptions &tableStructure() const { return m_tableStructure; }
    // Table name to its (first) primary-key column, for the tables opened so far.
    const QHash<QString, QString> &primaryKeys() const { return m_primaryKeys; }
    // Table name to every column of its primary key, in column order.
    const QHash<QString, KeyColumns> &keyColumns() const { return m_keyColumns; }
    int currentPage() const { return m_currentPage; }
    // A record is being written; writes overlap, and the flag stays up until the last ends.
    bool isWriting() const { return m_isWriting; }
    // The browser page was left: what is still running ends without a word to the user.
    bool isClosed() const { return m_closed; }

    void setTables(const QList<TableInfo> &tables);
    void setSelectedTable(const QString &name);
    void setTableData(const QList<SqlRow> &rows);
    void setColumns(const QStringList &columns);
    void setTableStructure(const ColumnDescriptions &structure);
    void setCurrentPage(int page);
    // Keeps every column of the table's key, and its first as the table's primary key.
    void setKeyColumns(const QString &table, const KeyColumns &key);
    void setPrimaryKey(const QString &table, const QString &column);
    // Forgets the keys of every table, as when another database is selected.
    void clearKeys();
    // Counts one write more (true) or less (false).
    void setWriting(bool writing);
    void close();

    QCoro::Task<void> reload(int page = 0);

Q_SIGNALS:
    void tablesChanged();
    void selectedTableChanged(const QString &selectedTable);
    void tableDataChanged();
    void columnsChanged();
    void tableStructureChanged();
    void primaryKeysChanged();
    void currentPageChanged(int currentPage);
    void isWritingChanged(bool isWriting);

private:
    Loader m_load;
    QList<TableInfo> m_tables;
    QString m_selectedTable;
    QList<SqlRow> m_tableData;
    QStringList m_columns;
    ColumnDescriptions m_tableStructure;
    QHash<QString, QString> m_primaryKeys;
    QHash<QString, KeyColumns> m_keyColumns;
    int m_currentPage = 0;
    int m_writes = 0;
    bool m_isWriting = false;
    bool m_closed = false;
};

} // namespace corvane::core
