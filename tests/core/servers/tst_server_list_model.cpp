// The item model the server lists draw from: its rows and roles, how it follows the
// controller's adds, edits, deletes and reorders row by row, the selected server, and the
// search filter on top of it.
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/servers/server_filter_model.h"
#include "core/servers/server_list_model.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;

namespace {

// "id" or "id=host": the name is the id in capitals, the host "<id>.example.com" unless given.
ServerModel serverFrom(const QString &entry)
{
    // The id is everything before the first '=', so an entry without '=' is its own id.
    const QString id = entry.section(u'=', 0, 0);
    const QString host
        = entry.contains(u'=') ? entry.section(u'=', 1) : id + QStringLiteral(".example.com");
    // Made at one fixed time, so that the same entry gives the same record every time.
    const ManualClock clock;
    // Port 22 and user "admin" are fixed, and the name is the id in capitals, so "web" is shown as
    // "WEB".
    ServerModel server
        = ServerModel::create(id.toUpper(), host, 22, QStringLiteral("admin"), clock);
    // Sets the id to the entry's own id, so rows, rowOf and selectServer all work with the short
    // form such as "web".
    server.id = id;
    return server;
}

// Works on any item model, so the tests use it on the filter model as well as on the list model.
QStringList idsOf(const QAbstractItemModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.index(row, 0).data(ServerListModel::IdRole).toString();
    return ids;
}

// The model's rows as the list shows them: "id=host".
QStringList entriesOf(const QAbstractItemModel &model)
{
    QStringList entries;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Only column 0 is read; the list has a single column.
        const QModelIndex index = model.index(row, 0);
        entries << index.data(ServerListModel::IdRole).toString() + u'='
                       + index.data(ServerListModel::HostRole).toString();
    }
    return entries;
}

// Every change a model announced, in order: "+first-last", "-first-last", "~row", "reset".
class ChangeLog final : public QObject
{
public:
    // Logging starts at construction, so changes made before it are not recorded. Each connection
    // uses this log as its context, so the connections end when the log is destroyed.
    explicit ChangeLog(QAbstractItemModel &model)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](auto, int a, int b) {
            // rowsInserted passes parent, first and last, so inserting one row at index 3 is
            // logged as "+3-3".
            changes << QStringLiteral("+%1-%2").arg(a).arg(b);
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](auto, int a, int b) {
            changes << QStringLiteral("-%1-%2").arg(a).arg(b);
        });
        connect(&model,
                &QAbstractItemModel::dataChanged,
                this,
                [this](const QModelIndex &from, const QModelIndex &to) {
                    // A dataChanged range is logged one entry per row, whatever the roles: rows 0
                    // to 2 would give "~0", "~1", "~2".
                    for (int row = from.row(); row <= to.row(); ++row)
                        changes << QStringLiteral("~%1").arg(row);
                });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] {
            // No expected list in these tests contains "reset", so a model that resets instead of
            // reporting row by row fails them.
            changes << QStringLiteral("reset");
        });
    }
    QStringList changes;
};

} // namespace

// Each test function gets a fresh temporary store and controller from init, fills it through show,
// and builds its own ServerListModel over the controller.
class TestServerListModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rowsAndRolesShowTheControllersServers();
    void followsChangesRowByRow_data();
    void followsChangesRowByRow();
    void controllerOperationsReachTheModel();
    void selectionRedrawsOnlyTheRowsConcerned();
    void filterPassesNameOrHostIgnoringCase_data();
    void filterPassesNameOrHostIgnoringCase();
    void filterFollowsTheListWhileAQueryIsSet();

private:
    // Replaces the stored list and reloads the controller; calling it again on a live model is how
    // the tests produce row changes.
    void show(const QStringList &entries);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<StorageService> m_storage;
    // m_secrets and m_dialogs are not rebuilt in init, so they carry over from one test function
    // to the next.
    MemorySecureStore m_secrets;
    std::unique_ptr<EncryptionService> m_vault;
    RecordingNavigator m_navigator;
    RecordingToaster m_toaster;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<ServerController> m_controller;
};

// Qt Test runs init before each test function, so each gets an empty store in a new temporary
// folder.
void TestServerListModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // awaitTask waits for the open to finish; the store file lives inside the temporary folder.
    m_store = awaitTask(PreferenceStore::open(m_dir->filePath(QStringLiteral("store.json"))));
    m_storage = std::make_unique<StorageService>(*m_store, m_dir->path());
    m_vault = std::make_unique<EncryptionService>(m_secrets, QStringLiteral("key text"));
    // Clears what the navigator and toaster recorded in earlier test functions.
    m_navigator = {};
    m_toaster = {};
    // The last argument is a factory that hands back an empty SSHService pointer, so these tests
    // run without any SSH service.
    m_controller = std::make_unique<ServerController>(
        *m_storage, *m_vault, m_navigator, m_toaster, m_dialogs, [](Dialogs &) {
            return std::unique_ptr<SSHService>();
        });
}

void TestServerListModel::cleanup()
{
    // Released in reverse order of construction, so the controller goes before the storage, vault
    // and store it refers to, and the folder goes last.
    m_controller.reset();
    m_vault.reset();
    m_storage.reset();
    m_store.reset();
    m_dir.reset();
}

// Stores exactly these servers and has the controller show them.
void TestServerListModel::show(const QStringList &entries)
{
    // ordered_json keeps the array in entry order, which becomes the order of the rows.
    nlohmann::ordered_json servers = nlohmann::ordered_json::array();
    for (const QString &entry : entries)
        servers.push_back(serverFrom(entry).toJson());
    // replaceServers stores exactly these records; loadServers then has the controller take them
    // up, which the model follows.
    awaitTask(m_storage->replaceServers(std::move(servers)));
    m_controller->loadServers();
}

void TestServerListModel::rowsAndRolesShowTheControllersServers()
{
    show({QStringLiteral("web=10.0.0.4"), QStringLiteral("db")});
    // The selection is made before the model exists, so the model must read it when it is built.
    m_controller->selectServer(QStringLiteral("db"));
    ServerListModel model(*m_controller);
    // QAbstractItemModelTester checks the model's structure and every signal it sends, and reports
    // any breach as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 2);
    const QModelIndex web = model.index(0, 0);
    const QModelIndex db = model.index(1, 0);
    QCOMPARE(web.data(Qt::DisplayRole).toString(), QStringLiteral("WEB"));
    // Assistive technology reads the name of each entry.
    QCOMPARE(web.data(Qt::AccessibleTextRole).toString(), QStringLiteral("WEB"));
    QCOMPARE(web.data(ServerListModel::HostRole).toString(), QStringLiteral("10.0.0.4"));
    QCOMPARE(web.data(ServerListModel::IdRole).toString(), QStringLiteral("web"));
    QCOMPARE(web.data(ServerListModel::SelectedRole).toBool(), false);
    QCOMPARE(db.data(ServerListModel::SelectedRole).toBool(), true);
    // ServerRole hands back the whole record inside a QVariant.
    const auto record = db.data(ServerListModel::ServerRole).value<ServerModel>();
    QCOMPARE(record.host, QStringLiteral("db.example.com"));
    QCOMPARE(record.username, QStringLiteral("admin"));
    QCOMPARE(model.rowOf(QStringLiteral("db")), 1);
    // An id that is not listed gives -1.
    QCOMPARE(model.rowOf(QStringLiteral("gone")), -1);
    // A list has no children.
    QCOMPARE(model.rowCount(web), 0);
}

void TestServerListModel::followsChangesRowByRow_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("changes");
    // Whether a view's place on "a" survives the change.
    QTest::addColumn<bool>("keepsA");

    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Appending "d" to a, b, c inserts one row at index 3, so the rows before it keep their
    // indexes.
    QTest::newRow("added at the end") << abc << (abc + QStringList{QStringLiteral("d")})
                                      << QStringList{QStringLiteral("+3-3")} << true;
    QTest::newRow("added first") << abc << (QStringList{QStringLiteral("d")} + abc)
                                 << QStringList{QStringLiteral("+0-0")} << true;
    QTest::newRow("middle deleted") << abc << QStringList{QStringLiteral("a"), QStringLiteral("c")}
                                    << QStringList{QStringLiteral("-1-1")} << true;
    QTest::newRow("last deleted") << abc << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                  << QStringList{QStringLiteral("-2-2")} << true;
    QTest::newRow("one edited") << abc
                                << QStringList{QStringLiteral("a"),
                                               QStringLiteral("b=10.9.9.9"),
                                               QStringLiteral("c")}
                                << QStringList{QStringLiteral("~1")} << true;
    QTest::newRow("unchanged reload") << abc << abc << QStringList() << true;
    // A reorder is expected as removal of all three rows followed by insertion of three, not a
    // move, so the persistent index on "a" becomes invalid.
    QTest::newRow("moved to the front")
        << abc << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("-0-2"), QStringLiteral("+0-2")} << false;
    // With an empty list before, rowOf("a") is -1, the index is invalid from the start, and keepsA
    // is false.
    QTest::newRow("first of many")
        << QStringList() << abc << QStringList{QStringLiteral("+0-2")} << false;
    QTest::newRow("all gone") << abc << QStringList() << QStringList{QStringLiteral("-0-2")}
                              << false;
    // Replacing "b" with "x" is logged as removal and insertion at row 1; the edits to "a" and "c"
    // follow, at rows 0 and 2.
    QTest::newRow("replaced and edited around it") << abc
                                                   << QStringList{QStringLiteral("a=1.1.1.1"),
                                                                  QStringLiteral("x"),
                                                                  QStringLiteral("c=3.3.3.3")}
                                                   << QStringList{QStringLiteral("-1-1"),
                                                                  QStringLiteral("+1-1"),
                                                                  QStringLiteral("~0"),
                                                                  QStringLiteral("~2")}
                                                   << true;
}

void TestServerListModel::followsChangesRowByRow()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, changes);
    QFETCH(bool, keepsA);

    show(before);
    ServerListModel model(*m_controller);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A row no change touches keeps its index: a view keeps its place and current row on it.
    const QPersistentModelIndex kept = model.index(model.rowOf(QStringLiteral("a")), 0);
    // Made after the first show, so only the changes from the second show are logged.
    ChangeLog log(model);

    show(after);

    QCOMPARE(log.changes, changes);
    QStringList expected;
    for (const QString &entry : after) {
        // Expected entries go through serverFrom, so a plain id such as "b" expects host
        // "b.example.com".
        const ServerModel server = serverFrom(entry);
        expected << server.id + u'=' + server.host;
    }
    QCOMPARE(entriesOf(model), expected);
    QCOMPARE(kept.isValid(), keepsA);
    if (keepsA)
        QCOMPARE(kept.data(ServerListModel::IdRole).toString(), QStringLiteral("a"));
}

// Add, edit and delete go through the controller one after another; the model must report them as
// an insertion at the end, a change of row 0 and a removal of row 1.
void TestServerListModel::controllerOperationsReachTheModel()
{
    show({QStringLiteral("a"), QStringLiteral("b")});
    ServerListModel model(*m_controller);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ChangeLog log(model);

    QVERIFY(awaitTask(m_controller->addServer(serverFrom(QStringLiteral("c")))));
    // Keeps the id "a", so the update replaces the row at 0 rather than adding a row.
    ServerModel edited = serverFrom(QStringLiteral("a"));
    edited.name = QStringLiteral("renamed");
    QVERIFY(awaitTask(m_controller->updateServer(edited)));
    // The result of the delete is not checked; only its effect on the model is.
    awaitTask(m_controller->deleteServer(QStringLiteral("b")));

    QCOMPARE(log.changes,
             (QStringList{QStringLiteral("+2-2"), QStringLiteral("~0"), QStringLiteral("-1-1")}));
    QCOMPARE(idsOf(model), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(model.index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("renamed"));
}

void TestServerListModel::selectionRedrawsOnlyTheRowsConcerned()
{
    show({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ServerListModel model(*m_controller);
    ChangeLog log(model);

    // Going from no selection to "b" redraws only row 1.
    m_controller->selectServer(QStringLiteral("b"));
    QCOMPARE(log.changes, QStringList{QStringLiteral("~1")});
    m_controller->selectServer(QStringLiteral("c"));
    // The log accumulates: selecting "c" adds "~1" for "b" losing the mark and "~2" for "c"
    // gaining it.
    QCOMPARE(log.changes,
             (QStringList{QStringLiteral("~1"), QStringLiteral("~1"), QStringLiteral("~2")}));
    QStringList selected;
    for (int row = 0; row < model.rowCount(); ++row)
        selected << model.index(row, 0).data(ServerListModel::SelectedRole).toString();
    QCOMPARE(
        selected,
        (QStringList{QStringLiteral("false"), QStringLiteral("false"), QStringLiteral("true")}));

    // A selected id that is not (or no longer) listed marks nothing.
    m_controller->selectServer(QStringLiteral("gone"));
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(!model.index(row, 0).data(ServerListModel::SelectedRole).toBool());
}

void TestServerListModel::filterPassesNameOrHostIgnoringCase_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{QStringLiteral("web1"),
                          QStringLiteral("web2"),
                          QStringLiteral("db"),
                          QStringLiteral("cache")};
    QTest::newRow("empty") << QString() << all;
    // "WEB" passes web1 and web2 by their names "WEB1" and "WEB2", and cache by its host
    // "WebCache.local", so case is ignored for both fields.
    QTest::newRow("name or host in capitals")
        << QStringLiteral("WEB")
        << QStringList{QStringLiteral("web1"), QStringLiteral("web2"), QStringLiteral("cache")};
    // "webcache" matches no name, only the host of cache.
    QTest::newRow("host only") << QStringLiteral("webcache")
                               << QStringList{QStringLiteral("cache")};
    QTest::newRow("address") << QStringLiteral("10.0.1.") << QStringList{QStringLiteral("web2")};
    QTest::newRow("no match") << QStringLiteral("nothing") << QStringList();
}

void TestServerListModel::filterPassesNameOrHostIgnoringCase()
{
    QFETCH(QString, query);
    QFETCH(QStringList, shown);

    show({QStringLiteral("web1=10.0.0.4"),
          QStringLiteral("web2=10.0.1.9"),
          QStringLiteral("db=db.example.com"),
          QStringLiteral("cache=WebCache.local")});
    ServerListModel model(*m_controller);
    // The filter sits on the list model, so its rows come from the source rows that pass the
    // query.
    ServerFilterModel filtered;
    filtered.setSourceModel(&model);
    QAbstractItemModelTester tester(&filtered,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    filtered.setQuery(query);
    QCOMPARE(idsOf(filtered), shown);
    // The same rule the screens use for a single record.
    QStringList matching;
    // The static matches must pass the same servers, in the same order, as the filter model does.
    for (const ServerModel &server : m_controller->servers()) {
        if (ServerFilterModel::matches(server, query))
            matching << server.id;
    }
    QCOMPARE(matching, shown);
    // Clearing the query brings back all four rows.
    filtered.setQuery(QString());
    QCOMPARE(filtered.rowCount(), 4);
}

void TestServerListModel::filterFollowsTheListWhileAQueryIsSet()
{
    show({QStringLiteral("web1"), QStringLiteral("db")});
    ServerListModel model(*m_controller);
    ServerFilterModel filtered;
    filtered.setSourceModel(&model);
    filtered.setQuery(QStringLiteral("web"));
    QCOMPARE(idsOf(filtered), QStringList{QStringLiteral("web1")});

    // A server added to the source while "web" is set appears in the filter without setting the
    // query again.
    show({QStringLiteral("web1"), QStringLiteral("db"), QStringLiteral("web3")});
    QCOMPARE(idsOf(filtered), (QStringList{QStringLiteral("web1"), QStringLiteral("web3")}));
    // An edit that stops matching takes the row out.
    show({QStringLiteral("web1=10.0.0.1"), QStringLiteral("db"), QStringLiteral("web3")});
    ServerModel renamed = serverFrom(QStringLiteral("web1"));
    renamed.name = QStringLiteral("api");
    renamed.host = QStringLiteral("10.0.0.1");
    QVERIFY(awaitTask(m_controller->updateServer(renamed)));
    QCOMPARE(idsOf(filtered), QStringList{QStringLiteral("web3")});
}

CORVANE_TEST_MAIN(TestServerListModel)
#include "tst_server_list_model.moc"
