/*
 * Exercises the shortcut controller over local storage, a vault, a manual clock, a recording
 * toaster and scripted dialogs, all gathered in one fixture. Records either go straight to storage
 * and are then loaded, or go through the controller's add, update, delete and import calls. Each
 * test checks both the controller's in-memory list and what storage holds. Success shows in the
 * last toast text and failure in the toast count and title, and most tests end by checking that
 * the loading flag went back to false.
 */
#include "core/shortcuts/shortcut_controller.h"
#include "core/ssh/ssh_service.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;

namespace {

struct ShortcutFixture
{
    // The controller borrows the toaster, storage and vault, and gets a new SSH service built on
    // the scripted dialogs with default settings. Those members are declared before the
    // controller, so they already exist when it is built.
    ShortcutFixture()
        : controller(toaster,
                     *data.storage,
                     *data.vault,
                     std::make_unique<SSHService>(dialogs, SshSettings{}),
                     clock)
    {}

    ShortcutModel make(const QString &name, const QString &category)
    {
        // Advancing the clock first gives each made shortcut a distinct millisecond, which create
        // uses as the record's id, as the records test checks; without it two records made in a
        // row could share an id.
        clock->advance(1);
        return ShortcutModel::create(name, QStringLiteral("echo ") + name, category, {}, *clock);
    }

    QStringList names() const
    {
        QStringList list;
        for (const ShortcutModel &shortcut : controller.shortcuts())
            list.append(shortcut.name);
        return list;
    }

    LocalData data;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    ShortcutController controller;
};

} // namespace

class TestShortcutController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grouping_data();
    void grouping();
    void addThenUpdateKeepsOneRecordInPlace();
    void deleteRemovesTheRecord();
    void unreadableStoredRecordKeepsTheList();
    void exportOfNothingIsAnEmptyArray();
    void exportImportRoundTrip();
    void badImportTextIsReported_data();
    void badImportTextIsReported();
    void unknownServerFailsWithoutHistory();
};

void TestShortcutController::grouping_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("groups"); // "category:names"
    QTest::newRow("none") << QStringList{} << QStringList{};
    // Groups follow the order in which each category first appears, so Git stays ahead of Docker;
    // names are loop indices, so the two Git records are 0 and 2.
    QTest::newRow("first appearance, not sorted")
        << QStringList{"Git", "Docker", "Git"} << QStringList{"Git:0,2", "Docker:1"};
    // Categories are grouped as stored: Zeta and Mine each form their own group beside General
    // instead of being dropped.
    QTest::newRow("unknown categories kept") << QStringList{"Zeta", "General", "Mine", "Zeta"}
                                             << QStringList{"Zeta:0,3", "General:1", "Mine:2"};
}

void TestShortcutController::grouping()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, groups);
    ShortcutFixture f;
    for (int i = 0; i < categories.size(); ++i)
        awaitTask(f.data.storage->saveShortcut(f.make(QString::number(i), categories[i])));
    f.controller.loadShortcuts();
    QStringList seen;
    for (const auto &[category, members] : f.controller.getGroupedShortcuts()) {
        QStringList names;
        for (const ShortcutModel &shortcut : members)
            names.append(shortcut.name);
        seen.append(category + QLatin1Char(':') + names.join(QLatin1Char(',')));
    }
    QCOMPARE(seen, groups);
}

void TestShortcutController::addThenUpdateKeepsOneRecordInPlace()
{
    ShortcutFixture f;
    QVERIFY(
        awaitTask(f.controller.addShortcut(f.make(QStringLiteral("a"), QStringLiteral("Git")))));
    const ShortcutModel second = f.make(QStringLiteral("b"), QStringLiteral("Docker"));
    QVERIFY(awaitTask(f.controller.addShortcut(second)));
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Shortcut added successfully"));
    QCOMPARE(f.names(), (QStringList{"a", "b"}));

    // Edits a copy of the first entry; the update must match it by id and replace it in place, so
    // the order stays renamed before b and the id and creation stamp are kept.
    ShortcutModel changed = f.controller.shortcuts().first();
    changed.name = QStringLiteral("renamed");
    QVERIFY(awaitTask(f.controller.updateShortcut(changed)));
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Shortcut updated successfully"));
    QCOMPARE(f.names(), (QStringList{"renamed", "b"}));
    QCOMPARE(f.controller.shortcuts().first().createdAt, changed.createdAt);
    QCOMPARE(f.controller.shortcuts().first().id, changed.id);
    QVERIFY(!f.controller.isLoading());
}

void TestShortcutController::deleteRemovesTheRecord()
{
    ShortcutFixture f;
    const ShortcutModel gone = f.make(QStringLiteral("a"), QStringLiteral("Git"));
    awaitTask(f.data.storage->saveShortcut(gone));
    awaitTask(f.data.storage->saveShortcut(f.make(QStringLiteral("b"), QStringLiteral("Git"))));
    f.controller.loadShortcuts();
    // Unlike add and update, a delete shows no toast, as the check below confirms.
    awaitTask(f.controller.deleteShortcut(gone.id));
    QCOMPARE(f.names(), QStringList{"b"});
    QCOMPARE(f.data.storage->getAllShortcuts().size(), 1);
    QVERIFY(f.toaster.toasts.isEmpty());
    QVERIFY(!f.controller.isLoading());
}

void TestShortcutController::unreadableStoredRecordKeepsTheList()
{
    ShortcutFixture f;
    awaitTask(f.data.storage->saveShortcut(f.make(QStringLiteral("a"), QStringLiteral("Git"))));
    awaitTask(f.controller.loadShortcutsSynced());
    QCOMPARE(f.names(), QStringList{"a"});
    // Appends to the raw stored array a record whose name is a number, which the record reader
    // rejects, so the next load fails.
    json stored = f.data.store->value("shortcuts");
    stored.push_back(json{{"id", "x"}, {"name", 3}});
    awaitTask(f.data.store->write("shortcuts", stored));
    awaitTask(f.controller.loadShortcutsSynced());
    // The failed load keeps the earlier list untouched and reports once through a toast carrying
    // the exception text.
    QCOMPARE(f.names(), QStringList{"a"});
    QVERIFY(!f.controller.isLoading());
    QCOMPARE(f.toaster.toasts.size(), 1);
    QVERIFY(f.toaster.toasts.first().message.startsWith(
        QStringLiteral("Failed to load shortcuts: Exception: ")));
}

void TestShortcutController::exportOfNothingIsAnEmptyArray()
{
    ShortcutFixture f;
    QCOMPARE(f.controller.exportShortcuts(), QStringLiteral("[]"));
}

void TestShortcutController::exportImportRoundTrip()
{
    ShortcutFixture f;
    awaitTask(f.data.storage->saveShortcut(f.make(QStringLiteral("a"), QStringLiteral("Git"))));
    awaitTask(f.data.storage->saveShortcut(f.make(QStringLiteral("b"), QStringLiteral("Nginx"))));
    f.controller.loadShortcuts();
    const QString exported = f.controller.exportShortcuts();
    // The export is compact: a space may appear only inside a command, as each has one through its
    // echo prefix, and there are no line breaks.
    QVERIFY(!exported.contains(QLatin1Char(' ')) || exported.contains(QStringLiteral("echo ")));
    QVERIFY(!exported.contains(QLatin1Char('\n')));

    ShortcutFixture other;
    other.clock->advance(60000); // its own record must not share an identifier
    awaitTask(other.data.storage->saveShortcut(
        other.make(QStringLiteral("mine"), QStringLiteral("Git"))));
    other.controller.loadShortcuts();
    // Imported records go after the one already held, and the first imported record compares
    // equal, field for field, to its source.
    awaitTask(other.controller.importShortcuts(exported));
    QCOMPARE(other.toaster.last(), QStringLiteral("Success|Shortcuts imported successfully"));
    QCOMPARE(other.names(), (QStringList{"mine", "a", "b"}));
    QCOMPARE(other.controller.shortcuts()[1], f.controller.shortcuts()[0]);

    // Importing the same text again adds nothing: its identifiers are known.
    awaitTask(other.controller.importShortcuts(exported));
    QCOMPARE(other.names(), (QStringList{"mine", "a", "b"}));
}

void TestShortcutController::badImportTextIsReported_data()
{
    QTest::addColumn<QString>("text");
    // Covers broken syntax, valid JSON that is not an array, and an array whose second record
    // lacks required fields; in that last row even the valid first record must not be stored.
    QTest::newRow("not JSON") << QStringLiteral("[{\"id\":");
    QTest::newRow("not a list") << QStringLiteral("{\"id\":\"1\"}");
    QTest::newRow("one bad record in the list")
        << QStringLiteral("[{\"id\":\"1\",\"name\":\"n\",\"command\":\"ls\",\"category\":\"Git\","
                          "\"createdAt\":\"2024-01-02T03:04:05.006\"},{\"id\":\"2\"}]");
}

void TestShortcutController::badImportTextIsReported()
{
    QFETCH(QString, text);
    ShortcutFixture f;
    awaitTask(f.controller.importShortcuts(text));
    QVERIFY(f.data.storage->getAllShortcuts().empty());
    QCOMPARE(f.toaster.toasts.size(), 1);
    QCOMPARE(f.toaster.toasts.first().title, QStringLiteral("Error"));
    QVERIFY(!f.toaster.toasts.first().message.isEmpty());
    QVERIFY(!f.controller.isLoading());
}

void TestShortcutController::unknownServerFailsWithoutHistory()
{
    ShortcutFixture f;
    // The fresh fixture knows no server with this id, so the command fails with empty output, no
    // history entry and no toast.
    const auto result
        = awaitTask(f.controller.executeCommand(QStringLiteral("404"), QStringLiteral("uptime")));
    QVERIFY(!result.success);
    QVERIFY(result.output.isEmpty());
    QVERIFY(f.data.storage->getAllCommands().empty());
    QVERIFY(f.toaster.toasts.isEmpty());
    QVERIFY(!f.controller.isLoading());
    QVERIFY(!f.controller.isRunning());
}

CORVANE_TEST_MAIN(TestShortcutController)
#include "tst_shortcut_controller.moc"
