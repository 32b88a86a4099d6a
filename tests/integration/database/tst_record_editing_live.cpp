// Record editing and the SQL editor against the test sshd and MariaDB: every change reaches
// exactly the row it was made for, whatever its key, and values keep their exact text.
#include "core/app/route_names.h"
#include "core/database/database_controller.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/query_editor.h"
#include "core/database/record_editor.h"
#include "core/database/ssh_database_session.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QDateTime>
#include <QTest>

using corvane::core::DatabaseConnection;
using corvane::core::DatabaseController;
using corvane::core::SqlRow;
using corvane::core::SshDatabaseSession;
using corvane::core::SSHService;

namespace corvane::test {

// Each slot builds a fresh Page through browsing, so no session, controller or scripted answer
// carries from one slot to the next; only m_servers and m_dir are shared across slots.
class TestRecordEditingLive final : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so controller goes first, then session, then the
    // ports and local data it was built from.
    struct Page
    {
        // Holds the storage and vault handed to both session and controller, and keeps the saved
        // test server whose id the page is opened with.
        LocalData local;
        RecordingNavigator navigator;
        RecordingToaster toaster;
        // Tests queue confirmAnswers here, and asked records each question put, so a test can
        // count the prompts a step raised.
        ScriptedDatabaseDialogs dialogs;
        // Tests queue cellTexts, formEntries and destructiveAnswers before the editor call that
        // uses them; cells keeps opened cell editors so a test can submit one itself later.
        ScriptedRecordDialogs forms;
        // Answers the prompts SSHService raises while the session connects to the test sshd.
        ScriptedDialogs sshDialogs;
        std::shared_ptr<SshDatabaseSession> session;
        std::unique_ptr<DatabaseController> controller;

        // Rows as "column=value" texts joined by "|", NULL for null, in the statement's order.
        QStringList rows(const QString &sql)
        {
            // Goes straight to mysqlService rather than through the editors, so it reads what the
            // server holds; tests also send INSERT and UPDATE through it and ignore the empty
            // list.
            const QList<SqlRow> result = awaitTask(controller->mysqlService().executeQuery(sql));
            QStringList texts;
            for (const SqlRow &row : result) {
                QStringList cells;
                // A row with a = 1, b = 2 and a null note becomes "1|2|NULL".
                for (qsizetype i = 0; i < row.size(); ++i)
                    cells.append(row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).text());
                texts.append(cells.join(QLatin1Char('|')));
            }
            return texts;
        }

        // Searches the controller's loaded tableData, not the server, so the index follows the
        // page's current sort and last load; the first match wins and -1 means none.
        int position(const QString &column, const QString &text) const
        {
            const auto data = controller->pageState().tableData();
            for (int i = 0; i < data.size(); ++i) {
                if (data.at(i).value(column).text() == text)
                    return i;
            }
            return -1;
        }
    };

    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;

    // Valid only after initTestCase has filled m_servers.
    const TestServers &servers() const { return *m_servers; }

    // Every step awaits the one before it: save the server, seed the route, build session and
    // controller, wait for SSH, then connect MariaDB, pick the database and open the table.
    std::unique_ptr<Page> browsing(const QString &table)
    {
        auto page = std::make_unique<Page>();
        const QString id = page->local.saveTestServer(servers(), servers().sshPassword()).id;
        // The navigator stack gets a database route with host and serverId before onInit runs.
        page->navigator.stack.append({core::routes::database,
                                      QVariantMap{{QStringLiteral("host"), servers().sshHost()},
                                                  {QStringLiteral("serverId"), id}}});
        page->session = std::make_shared<SshDatabaseSession>(
            std::make_unique<SSHService>(page->sshDialogs,
                                         privateSettings(m_dir, servers().knownHostsFile())),
            *page->local.storage,
            *page->local.vault);
        page->controller = std::make_unique<DatabaseController>(
            DatabaseController::Ports{page->navigator, page->toaster, page->dialogs, page->forms},
            id,
            page->session,
            *page->local.vault,
            *page->local.storage);
        page->controller->onInit();
        // qWaitFor keeps the event loop running while it polls; qFatal ends the whole run rather
        // than only this slot, so no later await waits on a dead session.
        if (!QTest::qWaitFor([&] { return page->session->isConnected(); }, 30000))
            qFatal("the test sshd did not let the page connect");
        awaitTask(page->controller->connectDatabase(DatabaseConnection{servers().mysqlHost(),
                                                                       servers().mysqlPort(),
                                                                       servers().mysqlUser(),
                                                                       servers().mysqlPassword()}));
        awaitTask(page->controller->selectDatabase(servers().mysqlDatabase()));
        awaitTask(page->controller->selectTable(table));
        return page;
    }

    // Milliseconds modulo 10^8, so at most eight digits: 1700000123456 gives "123456"; two calls
    // in the same millisecond give the same text.
    static QString stamp()
    {
        return QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    }

private Q_SLOTS:
    // If load throws, initTestCase fails and QtTest runs none of the other slots, so servers()
    // never meets an empty optional.
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    // Of rows sharing a key column, only the one whose every key column matches changes.
    void compositeKey()
    {
        auto page = browsing(QStringLiteral("edit_composite"));
        auto &controller = *page->controller;
        // Sorting by both key columns fixes each row's index in before and expected; index 1 is
        // checked to be (1, 2), and index 2 is then written as (2, 1).
        const QString order = QStringLiteral("SELECT a, b, note FROM edit_composite ORDER BY a, b");
        const QStringList before = page->rows(order);
        QCOMPARE(before.size(), 3);
        QVERIFY(before.at(1).startsWith(QLatin1String("1|2|")));

        // The cell editor on (1, 2).
        const QString first = QStringLiteral("cell ") + stamp();
        // The page's row order need not match the SQL order, so the index is found by matching
        // both key values.
        int row = -1;
        for (int i = 0; i < controller.pageState().tableData().size(); ++i) {
            const SqlRow &r = controller.pageState().tableData().at(i);
            if (r.value("a").text() == "1" && r.value("b").text() == "2")
                row = i;
        }
        QVERIFY(row >= 0);
        // The queued text is the answer the cell editor takes for note.
        page->forms.cellTexts.push_back(first);
        awaitTask(controller.recordEditor().editCell(row, QStringLiteral("note")));
        QCOMPARE(page->toaster.last(), QStringLiteral("Success|Cell updated successfully"));
        QStringList expected = before;
        expected[1] = QStringLiteral("1|2|") + first;
        // Only index 1 may differ; rows sharing a = 1 or b = 2 with it must read exactly as
        // before.
        QCOMPARE(page->rows(order), expected);

        // The edit form on (2, 1).
        const QString second = QStringLiteral("form ") + stamp();
        // The edit dialog works on the selected record, so the (2, 1) row is chosen here first.
        for (const SqlRow &r : controller.pageState().tableData()) {
            if (r.value("a").text() == "2" && r.value("b").text() == "1")
                controller.recordEditor().setSelectedRecord(r);
        }
        page->forms.formEntries.push_back({{"note", second}});
        awaitTask(controller.recordEditor().showEditRecordDialog());
        QCOMPARE(page->toaster.last(), QStringLiteral("Success|Record updated successfully"));
        expected[2] = QStringLiteral("2|1|") + second;
        QCOMPARE(page->rows(order), expected);

        // A new row (1, n), then deleting it, leaves the others as they were.
        const QString b = stamp();
        page->forms.formEntries.push_back({{"a", "1"}, {"b", b}, {"note", "added"}});
        awaitTask(controller.recordEditor().showAddRecordDialog());
        QCOMPARE(page->toaster.last(), QStringLiteral("Success|Record added successfully"));
        QCOMPARE(page->rows(order).size(), 4);
        // Reselecting the table reloads tableData, which the search for the added row reads.
        awaitTask(controller.selectTable(QStringLiteral("edit_composite")));
        SqlRow added;
        for (const SqlRow &r : controller.pageState().tableData()) {
            if (r.value("b").text() == b)
                added = r;
        }
        QVERIFY(!added.isEmpty());
        // Answers yes to the delete prompt.
        page->forms.destructiveAnswers.push_back(true);
        awaitTask(controller.recordEditor().deleteRecord(added));
        QCOMPARE(page->toaster.last(), QStringLiteral("Success|Record deleted successfully"));
        // Matching expected shows the delete took only (1, b) and both earlier edits remain.
        QCOMPARE(page->rows(order), expected);
    }

    void uuidKey()
    {
        auto page = browsing(QStringLiteral("edit_uuid"));
        auto &controller = *page->controller;
        // HEX turns the binary key into comparable text; ORDER BY id sorts by the raw bytes, so
        // 0123… comes before ABAB….
        const QString order = QStringLiteral("SELECT HEX(id), label FROM edit_uuid ORDER BY id");
        const QString label = QStringLiteral("uuid ") + stamp();
        const int row = page->position(QStringLiteral("label"), QStringLiteral("u2"));
        QVERIFY(row >= 0);
        page->forms.cellTexts.push_back(label);
        awaitTask(controller.recordEditor().editCell(row, QStringLiteral("label")));
        QCOMPARE(page->rows(order),
                 (QStringList{"0123456789ABCDEF0123456789ABCDEF|u1",
                              "ABABABABABABABABABABABABABABABAB|" + label}));
        // Puts u2 back so the table reads as it started; the row is found by its new label in the
        // page's data.
        page->forms.cellTexts.push_back(QStringLiteral("u2"));
        awaitTask(controller.recordEditor().editCell(page->position(QStringLiteral("label"), label),
                                                     QStringLiteral("label")));

        // A plain INSERT through rows bypasses the editor; loadTableData then brings the row into
        // the page so position can find it.
        page->rows(QStringLiteral("INSERT INTO edit_uuid VALUES "
                                  "(UNHEX('FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF'), 'temporary')"));
        awaitTask(controller.loadTableData());
        page->forms.destructiveAnswers.push_back(true);
        awaitTask(controller.recordEditor().deleteRecord(controller.pageState().tableData().at(
            page->position(QStringLiteral("label"), "temporary"))));
        QCOMPARE(page->rows(order),
                 (QStringList{"0123456789ABCDEF0123456789ABCDEF|u1",
                              "ABABABABABABABABABABABABABABABAB|u2"}));
    }

    // Text of digits stays text, and a DECIMAL keeps every digit, through the cell editor and the
    // edit form alike.
    void valuesKeepTheirText()
    {
        auto page = browsing(QStringLiteral("edit_values"));
        auto &controller = *page->controller;
        const QString read
            = QStringLiteral("SELECT zip, amount, note FROM edit_values WHERE id = 1");
        const int row = page->position(QStringLiteral("id"), QStringLiteral("1"));
        // Twenty integer and ten fractional digits are more than a double holds exactly, so any
        // trip through a floating-point number would change the stored digits.
        page->forms.cellTexts.push_back(QStringLiteral("98765432109876543210.0123456789"));
        awaitTask(controller.recordEditor().editCell(row, QStringLiteral("amount")));
        // Sent as a number, 02135 would be stored as 2135.
        page->forms.cellTexts.push_back(QStringLiteral("02135"));
        awaitTask(controller.recordEditor().editCell(row, QStringLiteral("zip")));
        QCOMPARE(page->rows(read), QStringList{"02135|98765432109876543210.0123456789|one"});

        // Reloading first makes the selected record hold the values just written.
        awaitTask(controller.loadTableData());
        controller.recordEditor().setSelectedRecord(controller.pageState().tableData().at(
            page->position(QStringLiteral("id"), QStringLiteral("1"))));
        page->forms.formEntries.push_back({{"zip", "02134"},
                                           {"amount", "12345678901234567890.0123456789"},
                                           {"note", "edited " + stamp()}});
        awaitTask(controller.recordEditor().showEditRecordDialog());
        const QStringList after = page->rows(read);
        // The note ends in a stamp, so only its prefix is compared; on failure the actual row is
        // printed.
        QVERIFY2(after.first().startsWith(
                     QLatin1String("02134|12345678901234567890.0123456789|edited ")),
                 qPrintable(after.first()));
    }

    // Emptying a cell asks first, then writes "" into text and NULL into anything else.
    void emptiedCell_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // "0|[]" means not null and CONCAT gives "[]", an empty string; "1|NULL" means null, since
        // CONCAT returns NULL when any argument is NULL.
        QTest::newRow("text becomes empty") << "zip"
                                            << "0|[]";
        QTest::newRow("number becomes NULL") << "qty"
                                             << "1|NULL";
    }

    void emptiedCell()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        auto page = browsing(QStringLiteral("edit_values"));
        auto &controller = *page->controller;
        // Both cells are filled first so each row of data starts from a non-empty value; the
        // reload lets the page see them.
        page->rows(QStringLiteral("UPDATE edit_values SET zip = '10001', qty = 9 WHERE id = 3"));
        awaitTask(controller.loadTableData());
        // Confirms the prompt raised by emptying a cell; the empty cell text is the emptied value.
        page->dialogs.confirmAnswers.push_back(true);
        page->forms.cellTexts.push_back(QString());
        awaitTask(controller.recordEditor().editCell(
            page->position(QStringLiteral("id"), QStringLiteral("3")), column));
        // Exactly one question shows the empty value was asked about once.
        QCOMPARE(page->dialogs.asked.size(), 1);
        QCOMPARE(
            page->rows(QStringLiteral(
                           "SELECT %1 IS NULL, CONCAT('[', %1, ']') FROM edit_values WHERE id = 3")
                           .arg(column)),
            QStringList{stored});
    }

    // An editor opened before the page was reloaded in another order still changes its row.
    void editAfterReloadHitsItsRow()
    {
        auto page = browsing(QStringLiteral("edit_values"));
        auto &controller = *page->controller;
        // A snapshot of every other row, to prove later that none of them changed.
        const QStringList others = page->rows(
            QStringLiteral("SELECT id, note FROM edit_values WHERE id <> 1 ORDER BY id"));
        const int row = page->position(QStringLiteral("id"), QStringLiteral("1"));
        // No cell text is queued here; the test expects the opened editor in forms.cells and
        // submits it itself after the reload.
        awaitTask(controller.recordEditor().editCell(row, QStringLiteral("note")));
        QCOMPARE(page->forms.cells.size(), 1);

        // Descending id puts another row at the old index, which the next check confirms, so the
        // late submit cannot hit id 1 by position alone.
        controller.setSortColumn(QStringLiteral("id"));
        controller.setSortAscending(false);
        awaitTask(controller.loadTableData());
        QVERIFY(controller.pageState().tableData().at(row).value("id").text()
                != QLatin1String("1"));

        const QString note = QStringLiteral("late ") + stamp();
        // submit returns a task; close being true in its outcome is taken as the editor's success.
        auto submitting = page->forms.cells.first().submit(note);
        const auto outcome = awaitTask(std::move(submitting));
        QVERIFY(outcome.close);
        QCOMPARE(page->rows(QStringLiteral("SELECT note FROM edit_values WHERE id = 1")),
                 QStringList{note});
        QCOMPARE(page->rows(
                     QStringLiteral("SELECT id, note FROM edit_values WHERE id <> 1 ORDER BY id")),
                 others);
        // The page's own data must show the new note wherever id 1 now sits.
        const int now = page->position(QStringLiteral("id"), QStringLiteral("1"));
        QCOMPARE(controller.pageState().tableData().at(now).value("note").text(), note);
    }

    void tableWithoutKeyIsLeftAlone()
    {
        // browse_no_key has no primary key, so the editor must refuse with the exact toast below.
        auto page = browsing(QStringLiteral("browse_no_key"));
        const QString read = QStringLiteral("SELECT label, amount FROM browse_no_key");
        const QStringList before = page->rows(read);
        page->forms.cellTexts.push_back(QStringLiteral("changed"));
        awaitTask(page->controller->recordEditor().editCell(0, QStringLiteral("label")));
        QCOMPARE(page->toaster.last(),
                 QStringLiteral("Error|Failed to update cell: Exception: Table does not have a "
                                "primary key. Updates require a primary key."));
        // The server rows must read exactly as before the refused edit.
        QCOMPARE(page->rows(read), before);
    }

    // A statement over two lines with a comment in between is sent as written: the comment
    // ends at its line, and exactly one row goes.
    void twoLineDeleteWithComment()
    {
        auto page = browsing(QStringLiteral("edit_delete"));
        auto &query = page->controller->queryEditor();
        const QStringList before
            = page->rows(QStringLiteral("SELECT id FROM edit_delete ORDER BY id"));
        QVERIFY(before.size() >= 2);
        // Each row holds one column, so its text is the bare id.
        const QString victim = before.last();
        // If the comment ran to the end of the text rather than its line, the WHERE would be cut
        // and every row deleted, which the next comparison would catch.
        query.setQueryText(
            QStringLiteral("DELETE FROM edit_delete -- only the last one\nWHERE id = ") + victim);
        awaitTask(query.executeCurrentQuery());
        QVERIFY2(page->toaster.last().startsWith(QLatin1String("Success|Query executed")),
                 qPrintable(page->toaster.last()));
        // All rows but the last one.
        QCOMPARE(page->rows(QStringLiteral("SELECT id FROM edit_delete ORDER BY id")),
                 before.mid(0, before.size() - 1));
        // The history keeps the text exactly as typed, newline and comment included.
        QCOMPARE(query.queryHistory().first(), query.queryText());
    }

    void queryResultsAndColumnCompletion()
    {
        auto page = browsing(QStringLiteral("edit_values"));
        auto &query = page->controller->queryEditor();
        awaitTask(
            query.executeQuery(QStringLiteral("SELECT id, zip FROM edit_values ORDER BY id")));
        QVERIFY(query.queryResults().size() >= 3);
        QCOMPARE(query.queryColumns(), (QStringList{"id", "zip"}));
        // Index 1 in id order holds "00000", so leading zeros come back as text.
        QCOMPARE(query.queryResults().at(1).value("zip").text(), QStringLiteral("00000"));

        const QString text = QStringLiteral("SELECT * FROM edit_values v WHERE v.");
        query.setQueryText(text);
        // The cursor sits at the end, right after "v.", so completion must resolve the alias v to
        // edit_values; the expected columns are in table order.
        awaitTask(query.completeAfterDot(int(text.size()), QPoint(50, 50)));
        QStringList columns;
        for (const auto &entry : query.suggestions())
            columns.append(entry.text);
        QCOMPARE(columns, (QStringList{"id", "zip", "amount", "qty", "note"}));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestRecordEditingLive)
#include "tst_record_editing_live.moc"
