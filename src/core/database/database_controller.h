#pragma once

#include "core/app/lifecycle.h"
#include "core/database/column_description.h"
#include "core/database/database_connection.h"
#include "core/database/filter_condition.h"
#include "core/database/table_info.h"
#include "core/database/table_page_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::core {

class DatabaseDialogs;
class DatabaseSession;
class EncryptionService;
class MySQLOverSSHService;
class Navigator;
class QueryEditor;
class RecordDialogs;
class RecordEditor;
class StorageService;
class Toaster;

// Holds the state of the database browser for one server and one visit of its page: connects
// the server's SSH session, logs in to MySQL with the connection form's values, lists
// databases and tables with live name filters, and loads the chosen table a page at a time
// with filter conditions. Every outcome reaches the user as a toast; no operation fails to its
// caller. A reply that arrives after the user has moved on (another table, another page,
// another database) is dropped rather than shown under the wrong name.
class DatabaseController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseController)
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    Q_PROPERTY(QStringList databases READ databases NOTIFY databasesChanged)
    Q_PROPERTY(QStringList filteredDatabases READ filteredDatabases NOTIFY filteredDatabasesChanged)
    Q_PROPERTY(QList<corvane::core::TableInfo> filteredTables READ filteredTables NOTIFY
                   filteredTablesChanged)
    Q_PROPERTY(QString selectedDatabase READ selectedDatabase NOTIFY selectedDatabaseChanged)
    Q_PROPERTY(QStringList expandedDatabases READ expandedDatabases NOTIFY expandedDatabasesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(int mainView READ mainView WRITE setMainView NOTIFY mainViewChanged)
    Q_PROPERTY(int structureTab READ structureTab WRITE setStructureTab NOTIFY structureTabChanged)
    Q_PROPERTY(bool showFilterPanel READ showFilterPanel NOTIFY showFilterPanelChanged)
    Q_PROPERTY(int rowsPerPage READ rowsPerPage WRITE setRowsPerPage NOTIFY rowsPerPageChanged)
    Q_PROPERTY(qint64 totalRows READ totalRows NOTIFY totalRowsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString sortColumn READ sortColumn WRITE setSortColumn NOTIFY sortColumnChanged)
    Q_PROPERTY(
        bool sortAscending READ sortAscending WRITE setSortAscending NOTIFY sortAscendingChanged)
    Q_PROPERTY(
        QString filterColumn READ filterColumn WRITE setFilterColumn NOTIFY filterColumnChanged)
    Q_PROPERTY(QString filterOperator READ filterOperator WRITE setFilterOperator NOTIFY
                   filterOperatorChanged)
    Q_PROPERTY(QString filterValue READ filterValue WRITE setFilterValue NOTIFY filterValueChanged)

public:
    // Tables with more rows than this are shown whole only once the user has agreed.
    static constexpr qint64 showAllQuestionAbove = 10000;

    struct Ports
    {
        Navigator &navigator;
        Toaster &toaster;
        DatabaseDialogs &dialogs;
        RecordDialogs &recordDialogs;
    };

    // The session is the controller's own; the vault keeps the MySQL password once a login
    // was submitted, and the preference store the SQL editor's history.
    DatabaseController(Ports ports,
                       QString serverId,
                       std::shared_ptr<DatabaseSession> session,
                       EncryptionService &vault,
                       StorageService &preferences,
                       QObject *parent = nullptr);
    ~DatabaseController() override;

    // Starts connecting to the server.
    void onInit() override;
    // Reads the SQL editor's history.
    void onReady() override;
    // Forgets the MySQL login state and closes the SSH connection.
    void onClose() override;

    MySQLOverSSHService &mysqlService() const { return *m_mysql; }
    // The tables of the selected database, the selected table and its page of rows.
    TablePageState &pageState() const { return *m_page; }
    // Adding, editing and deleting records, and the cell editor.
    RecordEditor &recordEditor() const { return *m_records; }
    // The SQL editor's text, results, history and completion.
    QueryEditor &queryEditor() const { return *m_query; }

    QString serverId() const { return m_serverId; }
    QStringList databases() const { return m_databases; }
    QStringList filteredDatabases() const { return m_filteredDatabases; }
    QList<TableInfo> filteredTables() const { return m_filteredTables; }
    QString selectedDatabase() const { return m_selectedDatabase; }
    QStringList expandedDatabases() const { return m_expandedDatabases; }
    bool isLoading() const { return m_isLoading; }
    bool isConnected() const { return m_isConnected; }
    int mainView() const { return m_mainView; }
    int structureTab() const { return m_structureTab; }
    bool showFilterPanel() const { return m_showFilterPanel; }
    int rowsPerPage() const { return m_rowsPerPage; }
    qint64 totalRows() const { return m_totalRows; }
    QString searchText() const { return m_searchText; }
    QString sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    const QList<FilterCondition> &filterConditions() const { return m_filterConditions; }
    QString filterColumn() const { return m_filterColumn; }
    QString filterOperator() const { return m_filterOperator; }
    QString filterValue() const { return m_filterValue; }
    const std::optional<DatabaseConnection> &currentConnection() const
    {
        return m_currentConnection;
    }
    bool canGoNext() const;
    bool canGoPrevious() const;
    int lastPage() const;

    void setMainView(int view);
    void setStructureTab(int tab);
    // Only sets the size; the rows shown change at the next load.
    void setRowsPerPage(int rows);
    void setSearchText(const QString &text);
    void setSortColumn(const QString &column);
    void setSortAscending(bool ascending);
    void setFilterColumn(const QString &column);
    void setFilterOperator(const QString &op);
    void setFilterValue(const QString &value);

    // Connects the server's SSH session; a failure is logged and leaves the connection form
    // to report it.
    QCoro::Task<void> connectServer();
    QCoro::Task<void> connectDatabase(DatabaseConnection connection);
    // Back to the connection form; the SSH connection stays until the page is left.
    void logOut();
    QCoro::Task<void> loadDatabases();
    // The name filters, run on every keystroke.
    void filterDatabases(const QString &query);
    void filterTables(const QString &query);
    QCoro::Task<void> selectDatabase(QString name);
    void toggleDatabaseExpand(const QString &name);
    QCoro::Task<void> loadTables();
    // Reads the table's structure, key and row count side by side, then its first page.
    QCoro::Task<void> selectTable(QString name);
    QCoro::Task<void> loadTableStructure(QString name);
    QCoro::Task<void> loadTableData(int page = 0);
    QCoro::Task<void> nextPage();
    QCoro::Task<void> previousPage();
    QCoro::Task<void> firstPage();
    QCoro::Task<void> goToLastPage();
    QCoro::Task<void> refresh();
    // Asks first when the table holds more than showAllQuestionAbove rows.
    QCoro::Task<void> showAllRows();
    void toggleFilterPanel();
    QCoro::Task<void> addFilterCondition();
    QCoro::Task<void> clearAllFilters();
    // Throws the service's Failure.
    QCoro::Task<std::optional<QString>> getPrimaryKeyForTable(QString table);
    QCoro::Task<void> createDb();
    QCoro::Task<void> createDatabase(QString name);

Q_SIGNALS:
    void databasesChanged();
    void filteredDatabasesChanged();
    void filteredTablesChanged();
    void selectedDatabaseChanged(const QString &selectedDatabase);
    void expandedDatabasesChanged();
    void isLoadingChanged(bool isLoading);
    void isConnectedChanged(bool isConnected);
    void mainViewChanged(int mainView);
    void structureTabChanged(int structureTab);
    void showFilterPanelChanged(bool showFilterPanel);
    void rowsPerPageChanged(int rowsPerPage);
    void totalRowsChanged(qint64 totalRows);
    void searchTextChanged(const QString &searchText);
    void sortColumnChanged(const QString &sortColumn);
    void sortAscendingChanged(bool sortAscending);
    void filterConditionsChanged();
    void filterColumnChanged(const QString &filterColumn);
    void filterOperatorChanged(const QString &filterOperator);
    void filterValueChanged(const QString &filterValue);
    void currentConnectionChanged();

private:
    struct PageReply;

    QCoro::Task<std::optional<QString>> filterText(QString table);
    // The page and, unless it is known, the row count, read side by side.
    QCoro::Task<PageReply> readPage(QString table,
                                    int page,
                                    std::optional<QString> filter,
                                    std::optional<qint64> knownTotal = {});
    void applyStructure(const ColumnDescriptions &structure);
    void resetTableState();
    void toast(const QString &title, const QString &message);
    void setLoading(bool loading);
    void showLoading();
    void setConnected(bool connected);
    void setDatabases(const QStringList &databases);
    void setFilteredDatabases(const QStringList &databases);
    void setFilteredTables(const QList<TableInfo> &tables);
    void setSelectedDatabase(const QString &name);
    void setTotalRows(qint64 rows);
    void setFilterConditions(const QList<FilterCondition> &conditions);
    void setShowFilterPanel(bool show);

    Ports m_ports;
    std::shared_ptr<DatabaseSession> m_session;
    EncryptionService &m_vault;
    std::unique_ptr<MySQLOverSSHService> m_mysql;
    TablePageState *m_page;
    RecordEditor *m_records;
    QueryEditor *m_query;

    QString m_serverId;
    QStringList m_databases;
    QStringList m_filteredDatabases;
    QList<TableInfo> m_filteredTables;
    // The structure each table of the selected database had when it was last opened.
    QHash<QString, ColumnDescriptions> m_structureCache;
    QString m_selectedDatabase;
    QStringList m_expandedDatabases;
    bool m_isLoading = false;
    int m_busy = 0; // operations running; isLoading while any is, or while a record is written
    bool m_isConnected = false;
    int m_mainView = 0;
    int m_structureTab = 0;
    bool m_showFilterPanel = false;
    int m_rowsPerPage = 20;
    qint64 m_totalRows = 0;
    QString m_searchText;
    QString m_sortColumn;
    bool m_sortAscending = true;
    QList<FilterCondition> m_filterConditions;
    QString m_filterColumn;
    QString m_filterOperator = QStringLiteral("=");
    QString m_filterValue;
    std::optional<DatabaseConnection> m_currentConnection;
    // Raised by every change of database, and of table or page: a reply that finds a newer
    // number than the one its request started with belongs to a view no longer shown.
    quint64 m_databaseRequest = 0;
    quint64 m_tableRequest = 0;
};

} // namespace corvane::core
