#include "core/history/history_controller.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

struct HistoryFixture
{
    // The controller holds the toaster, clipboard and storage given here. They are declared before
    // it, so they are built first and destroyed after it.
    HistoryFixture()
        : controller(toaster, clipboard, *data.storage)
    {}

    // Stored newest first, as runs leave them.
    void run(const QString &serverId, const QString &command, const QString &output)
    {
        // Moving the clock 1000 ms before each save gives every record its own id and a later
        // executedAt.
        clock.advance(1000);
        // awaitTask waits for the save to finish, so the next run and the later load see it.
        awaitTask(data.storage->saveCommand(
            CommandModel::create(command, 5ms, output, serverId, 0, clock)));
    }

    QStringList filtered() const
    {
        QStringList commands;
        for (const CommandModel &record : controller.filteredCommands())
            commands.append(record.command);
        return commands;
    }

    LocalData data;
    ManualClock clock;
    RecordingToaster toaster;
    RecordingClipboard clipboard;
    HistoryController controller;
};

} // namespace

class TestHistoryController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsNewestFirst();
    void filters_data();
    void filters();
    void unreadableRecordKeepsTheList();
    void clearEmptiesTheHistory();
    void copyPutsTheCommandOnTheClipboard();
};

void TestHistoryController::loadsNewestFirst()
{
    HistoryFixture f;
    f.run(QStringLiteral("1"), QStringLiteral("first"), QString());
    f.run(QStringLiteral("1"), QStringLiteral("second"), QString());
    // The spy is made before onInit, so it sees loading turn on and then off.
    QSignalSpy loading(&f.controller, &HistoryController::isLoadingChanged);
    f.controller.onInit();
    // These checks run right after onInit without waiting, so with LocalData the load is done
    // before onInit returns. The record saved last comes first.
    QCOMPARE(f.filtered(), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    // commands() keeps the whole loaded list, while filteredCommands() is the view the filters
    // narrow.
    QCOMPARE(f.controller.commands().size(), 2);
    QCOMPARE(loading.size(), 2);
    QVERIFY(!f.controller.isLoading());
}

void TestHistoryController::filters_data()
{
    QTest::addColumn<QString>("serverId");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // An empty server id and an empty query filter nothing, and the list keeps the newest-first
    // load order.
    QTest::newRow("all") << QString() << QString()
                         << QStringList{"docker ps", "uptime", "DF -h", "ls /srv"};
    QTest::newRow("one server") << QStringLiteral("a") << QString()
                                << QStringList{"uptime", "ls /srv"};
    QTest::newRow("text ignores case") << QString() << QStringLiteral("df") << QStringList{"DF -h"};
    // The query also matches output text regardless of case, which is how "NGINX" finds two
    // records whose commands lack it.
    QTest::newRow("text found only in output")
        << QString() << QStringLiteral("NGINX") << QStringList{"docker ps", "ls /srv"};
    // Server and text filters must both match.
    QTest::newRow("server and text together")
        << QStringLiteral("a") << QStringLiteral("nginx") << QStringList{"ls /srv"};
    QTest::newRow("nothing matches")
        << QStringLiteral("b") << QStringLiteral("uptime") << QStringList{};
}

void TestHistoryController::filters()
{
    QFETCH(QString, serverId);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    HistoryFixture f;
    f.run(QStringLiteral("a"), QStringLiteral("ls /srv"), QStringLiteral("nginx.conf\n"));
    f.run(QStringLiteral("b"), QStringLiteral("DF -h"), QStringLiteral("/dev/sda1 40%\n"));
    f.run(QStringLiteral("a"), QStringLiteral("uptime"), QStringLiteral("up 3 days\n"));
    f.run(QStringLiteral("b"), QStringLiteral("docker ps"), QStringLiteral("nginx:latest\n"));
    f.controller.onInit();
    // The filters follow the published values without being called.
    f.controller.setSelectedServerId(serverId);
    f.controller.setSearchQuery(query);
    QCOMPARE(f.filtered(), expected);
    // Filtering narrows only the view; the loaded list keeps all four records.
    QCOMPARE(f.controller.commands().size(), 4);
}

void TestHistoryController::unreadableRecordKeepsTheList()
{
    HistoryFixture f;
    f.run(QStringLiteral("a"), QStringLiteral("uptime"), QString());
    f.controller.onInit();
    json stored = f.data.store->value("commands");
    // A record without most keys is put first in the stored array, so reading it throws in
    // fromJson.
    stored.insert(stored.begin(), json{{"id", "2"}, {"command", "broken"}});
    awaitTask(f.data.store->write("commands", stored));
    f.controller.loadHistory();
    // After the failed load the list still shows the record loaded before.
    QCOMPARE(f.filtered(), QStringList{QStringLiteral("uptime")});
    QVERIFY(!f.controller.isLoading());
    QCOMPARE(f.toaster.toasts.size(), 1);
    QCOMPARE(f.toaster.toasts.first().title, QStringLiteral("Error"));
    // The toast message is this prefix followed by the exception's text.
    QVERIFY(f.toaster.toasts.first().message.startsWith(
        QStringLiteral("Failed to load history: Exception: ")));
}

void TestHistoryController::clearEmptiesTheHistory()
{
    HistoryFixture f;
    f.run(QStringLiteral("a"), QStringLiteral("uptime"), QString());
    f.controller.onInit();
    // The spy starts after onInit, so it counts only the signals from clearing.
    QSignalSpy loading(&f.controller, &HistoryController::isLoadingChanged);
    awaitTask(f.controller.clearHistory());
    // One busy span for the whole clear, not one ending inside it.
    QCOMPARE(loading.size(), 2);
    QVERIFY(f.controller.commands().isEmpty());
    QVERIFY(f.controller.filteredCommands().isEmpty());
    // Clearing empties the controller's lists and the storage itself.
    QVERIFY(f.data.storage->getAllCommands().empty());
    QVERIFY(!f.controller.isLoading());
    // toaster.last() joins a toast's title and message with '|'.
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Command history cleared"));
    QCOMPARE(f.toaster.toasts.last().role, Toast::Role::Success);
}

void TestHistoryController::copyPutsTheCommandOnTheClipboard()
{
    HistoryFixture f;
    // Copying needs no loaded history.
    f.controller.copyCommand(QStringLiteral("tail -n 50 /var/log/syslog"));
    QCOMPARE(f.clipboard.content, QStringLiteral("tail -n 50 /var/log/syslog"));
    QCOMPARE(f.toaster.last(), QStringLiteral("Copied|Command copied to clipboard"));
}

CORVANE_TEST_MAIN(TestHistoryController)
#include "tst_history_controller.moc"
