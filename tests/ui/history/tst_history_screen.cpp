// The history screen with the real widgets: what each card says, the filters by text and by
// server, the details dialog, copying a command, and clearing with its confirmation.
#include "core/app/route_names.h"
#include "core/history/history_controller.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/history/command_card.h"
#include "ui/history/command_details_dialog.h"
#include "ui/history/history_screen.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/output_text_view.h"
#include "ui/widgets/search_field.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Test fixture: local storage, recording ports and a manual clock feed a server controller and a
// history controller, and open() puts the real HistoryScreen in a window. Each test builds its own
// History, so no stored runs carry over.
struct History
{
    History()
        : servers(*data.storage,
                  *data.vault,
                  navigator,
                  toaster,
                  dialogs,
                  [](core::Dialogs &asked) {
                      // Factory handed to the server controller. Each SSH service it builds gets
                      // the dialogs it is passed and default settings.
                      return std::make_unique<core::SSHService>(asked, core::SshSettings{});
                  })
        , controller(toaster, clipboard, *data.storage)
    {}

    void addServer(const QString &id, const QString &name)
    {
        // Every test server shares one host, port and user. Only the id, set just below, and the
        // name tell them apart, so runs can point at a known id such as "s1".
        core::ServerModel server
            = core::ServerModel::create(name, QStringLiteral("10.0.0.1"), 22, QStringLiteral("me"));
        server.id = id;
        // The save is awaited before loadServers, so the list read back already holds this server
        // and the drop-down and card lines can name it.
        awaitTask(data.storage->saveServer(server));
        servers.loadServers();
    }

    // Stored as a run that ended `ago` before now; the store puts each one first.
    void addRun(const QString &command,
                const QString &serverId,
                std::chrono::milliseconds ago,
                const QString &output = {},
                int exitCode = 0,
                std::chrono::microseconds duration = 1500us)
    {
        // The run's end time is the fixture clock minus ago. At 10:30, ago of 90 min gives 09:00,
        // and a negative ago lands in the future (-5 min gives 10:35). The store keeps insertion
        // order newest-first, so the run saved last is shown first whatever its time.
        ManualClock then(clock->now().addMSecs(-ago.count()));
        const auto record
            = core::CommandModel::create(command, duration, output, serverId, exitCode, then);
        awaitTask(data.storage->saveCommand(record));
    }

    // onInit runs before the screen exists, so the screen is built from loaded history. The window
    // owns the screen, and zero margins let the screen take the window's full width. If the window
    // is never exposed, the test only warns and carries on.
    ui::HistoryScreen &open(int width = 700)
    {
        controller.onInit();
        window = std::make_unique<QWidget>();
        window->resize(width, 800);
        screen = new ui::HistoryScreen(controller, servers, navigator, clock, window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("The window was not shown");
        return *screen;
    }

    // Commands in the order the screen lays out its cards. Tests compare this order against the
    // expected newest-first list.
    QStringList shownCommands() const
    {
        QStringList commands;
        for (ui::CommandCard *card : screen->cards())
            commands << card->record().command;
        return commands;
    }

    // findChildren also returns hidden children, such as a dialog already closed, so only a
    // visible one counts. Returns nullptr when none is showing.
    template<class T>
    T *shown() const
    {
        for (T *dialog : window->findChildren<T *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Members are built in declaration order. data, clock and the recording ports must stay above
    // servers and controller, whose constructors take references to them.
    LocalData data;
    // The clock is shared with the screen and stays at 10:30 unless a test moves it, so "ago"
    // texts are computed against a fixed instant.
    std::shared_ptr<ManualClock> clock
        = std::make_shared<ManualClock>(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    RecordingNavigator navigator;
    RecordingToaster toaster;
    RecordingClipboard clipboard;
    ScriptedDialogs dialogs;
    core::ServerController servers;
    core::HistoryController controller;
    // The window owns the screen; screen is only a non-owning pointer that the window frees.
    std::unique_ptr<QWidget> window;
    ui::HistoryScreen *screen = nullptr;
};

} // namespace

class TestHistoryScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardSaysWhatRanWhereAndWhen_data();
    void cardSaysWhatRanWhereAndWhen();
    void failedRunIsMarked();
    void filtersByServerAndText_data();
    void filtersByServerAndText();
    void detailsDialog();
    void longPressCopiesTheCommand();
    void clearAsksFirst();
    void everyControlHasAName();
};

// Each row maps how long ago the run ended to the time and server lines. 59 s is under a minute,
// so "just now"; 90 min shows whole hours, "1h". A future time also reads "just now". Server id
// "gone" was never added, so the line falls back to "Unknown".
void TestHistoryScreen::cardSaysWhatRanWhereAndWhen_data()
{
    QTest::addColumn<qint64>("agoMs");
    QTest::addColumn<QString>("serverId");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("server");
    QTest::newRow("59 s") << qint64(59000) << QStringLiteral("s1") << QStringLiteral("just now")
                          << QStringLiteral("Server: web-01");
    QTest::newRow("90 min") << qint64(90 * 60000) << QStringLiteral("s1")
                            << QStringLiteral("1h ago") << QStringLiteral("Server: web-01");
    // 51 h is 3060 min, or 2 d 3 h. Only the whole days appear: "2d ago".
    QTest::newRow("2 d 3 h") << qint64((51 * 60) * 60000) << QStringLiteral("s1")
                             << QStringLiteral("2d ago") << QStringLiteral("Server: web-01");
    QTest::newRow("in the future")
        << qint64(-5 * 60000) << QStringLiteral("s1") << QStringLiteral("just now")
        << QStringLiteral("Server: web-01");
    QTest::newRow("deleted server")
        << qint64(12 * 60000) << QStringLiteral("gone") << QStringLiteral("12m ago")
        << QStringLiteral("Server: Unknown");
}

// Every row adds server s1, but a row may point its run at another id. The run uses the default
// 1500 µs duration, so every row shows the same duration line.
void TestHistoryScreen::cardSaysWhatRanWhereAndWhen()
{
    QFETCH(qint64, agoMs);
    QFETCH(QString, serverId);
    QFETCH(QString, time);
    QFETCH(QString, server);
    History h;
    h.addServer(QStringLiteral("s1"), QStringLiteral("web-01"));
    h.addRun(QStringLiteral("uptime"), serverId, std::chrono::milliseconds(agoMs));
    ui::HistoryScreen &screen = h.open();
    QCOMPARE(screen.cards().size(), 1);
    ui::CommandCard *card = screen.cards().first();
    QCOMPARE(card->serverLine(), server);
    QCOMPARE(card->durationLine(), QStringLiteral("Duration: 1ms")); // 1.5 ms cut down
    QCOMPARE(card->timeLine(), time);
}

// The failed run is older but was saved last, so its card comes first. Success is read from the
// accessible name of the card's status icon, not from any visible text.
void TestHistoryScreen::failedRunIsMarked()
{
    History h;
    h.addRun(QStringLiteral("true"), QStringLiteral("s1"), 1min);
    h.addRun(QStringLiteral("systemctl restart nginx"),
             QStringLiteral("s1"),
             2min,
             QStringLiteral("failed\n"),
             1);
    ui::HistoryScreen &screen = h.open();
    QStringList states;
    for (ui::CommandCard *card : screen.cards())
        states << card->findChild<QLabel *>(QStringLiteral("statusIcon"))->accessibleName();
    QCOMPARE(states, (QStringList{"Failed", "Succeeded"}));
}

void TestHistoryScreen::filtersByServerAndText_data()
{
    QTest::addColumn<QString>("text");
    // Index 1 is web-01 (id "a") and 2 is db (id "b"), in the order addServer was called.
    QTest::addColumn<int>("serverIndex"); // in the drop-down; 0 is "All Servers"
    QTest::addColumn<QStringList>("shown");
    // The runs were saved as uptime, docker logs, DOCKER ps, df -h, so they show reversed. "load
    // average" appears only in uptime's output, and db holds uptime and DOCKER ps. The nginx row
    // shows nothing, which switches the body to the empty state.
    QTest::newRow("all") << QString() << 0
                         << QStringList{"df -h", "DOCKER ps", "docker logs web", "uptime"};
    QTest::newRow("text ignores case")
        << QStringLiteral("docker") << 0 << QStringList{"DOCKER ps", "docker logs web"};
    QTest::newRow("text found only in the output")
        << QStringLiteral("load average") << 0 << QStringList{"uptime"};
    QTest::newRow("server") << QString() << 2 << QStringList{"DOCKER ps", "uptime"};
    QTest::newRow("server and text together")
        << QStringLiteral("Docker") << 2 << QStringList{"DOCKER ps"};
    QTest::newRow("nothing") << QStringLiteral("nginx") << 1 << QStringList{};
}

void TestHistoryScreen::filtersByServerAndText()
{
    QFETCH(QString, text);
    QFETCH(int, serverIndex);
    QFETCH(QStringList, shown);
    History h;
    h.addServer(QStringLiteral("a"), QStringLiteral("web-01"));
    h.addServer(QStringLiteral("b"), QStringLiteral("db"));
    h.addRun(
        QStringLiteral("uptime"), QStringLiteral("b"), 40min, QStringLiteral("load average: 0.1"));
    h.addRun(QStringLiteral("docker logs web"), QStringLiteral("a"), 30min);
    h.addRun(QStringLiteral("DOCKER ps"), QStringLiteral("b"), 20min);
    h.addRun(QStringLiteral("df -h"), QStringLiteral("a"), 10min);
    ui::HistoryScreen &screen = h.open();
    QCOMPARE(screen.serverFilter()->itemText(0), QStringLiteral("All Servers"));
    QCOMPARE(screen.serverFilter()->itemText(1), QStringLiteral("web-01"));
    QCOMPARE(screen.serverFilter()->itemText(2), QStringLiteral("db"));
    QCOMPARE(screen.searchField()->placeholderText(), QStringLiteral("Search commands..."));

    // An empty text column types nothing, which leaves the query empty.
    QTest::keyClicks(screen.searchField(), text);
    // setCurrentIndex alone does not emit QComboBox::activated, which fires only on user choice.
    // It is emitted by hand so the screen reacts as if the user picked the item.
    screen.serverFilter()->setCurrentIndex(serverIndex);
    Q_EMIT screen.serverFilter()->activated(serverIndex);
    QCOMPARE(h.controller.searchQuery(), text);
    // Each drop-down item carries its server id as item data. "All Servers" carries an empty id,
    // as the check after activating 0 shows.
    QCOMPARE(h.controller.selectedServerId(),
             screen.serverFilter()->itemData(serverIndex).toString());
    QCOMPARE(h.shownCommands(), shown);
    QCOMPARE(screen.body(),
             shown.isEmpty() ? ui::HistoryScreen::Body::empty : ui::HistoryScreen::Body::list);
    // The empty-state text is set even while the list is showing, so it is checked in every row.
    QCOMPARE(screen.emptyText()->text(), QStringLiteral("No commands found"));

    // Back to every server: the drop-down shows "All Servers" again.
    Q_EMIT screen.serverFilter()->activated(0);
    QCOMPARE(h.controller.selectedServerId(), QString());
    QCOMPARE(screen.serverFilter()->currentText(), QStringLiteral("All Servers"));
}

void TestHistoryScreen::detailsDialog()
{
    History h;
    // The record is filled by hand rather than through addRun, so its time carries the extra
    // precision argument and its failure flags are set directly.
    core::CommandModel record;
    record.id = QStringLiteral("1");
    record.serverId = QStringLiteral("s1");
    record.command = QStringLiteral("cat /etc/hostname");
    record.output = QStringLiteral("web-01\n");
    record.executedAt = core::IsoDateTime(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7, 42)), 5);
    record.duration = 1500us;
    record.exitCode = 2;
    record.isSuccess = false;
    awaitTask(h.data.storage->saveCommand(record));
    ui::HistoryScreen &screen = h.open();
    // A plain click, pressed and released at once, opens the details dialog for that card.
    QTest::mouseClick(screen.cards().first(), Qt::LeftButton);
    auto *details = h.shown<ui::CommandDetailsDialog>();
    QVERIFY(details);
    const auto text = [details](const char *name) {
        return details->findChild<QLabel *>(QString::fromLatin1(name))->text();
    };
    QCOMPARE(text("dialogTitle"), QStringLiteral("Command Details"));
    QCOMPARE(text("commandLabel"), QStringLiteral("Command:"));
    QCOMPARE(text("commandText"), record.command);
    QCOMPARE(text("outputLabel"), QStringLiteral("Output:"));
    auto *output = details->findChild<ui::OutputTextView *>(QStringLiteral("outputText"));
    QVERIFY(output);
    QCOMPARE(output->toPlainText(), record.output);
    // Read as assistive technology reads it.
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(output);
    QVERIFY(readable && readable->textInterface());
    QCOMPARE(readable->textInterface()
                 ->text(0, readable->textInterface()->characterCount())
                 .replace(QChar::ParagraphSeparator, u'\n'),
             record.output);
    QCOMPARE(text("exitCodeLine"), QStringLiteral("Exit Code: 2"));
    QCOMPARE(text("durationLine"), QStringLiteral("Duration: 1ms"));
    // The record's time was built with the second argument 5, which shows as microsecond digits
    // (.042005). The one-argument form below prints only milliseconds (.042).
    QCOMPARE(text("executedLine"), QStringLiteral("Executed: 2024-03-15 09:05:07.042005"));
    QCOMPARE(ui::CommandDetailsDialog::executedText(
                 core::IsoDateTime(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7, 42)))),
             QStringLiteral("2024-03-15 09:05:07.042"));
    QTest::mouseClick(details->closeButton(), Qt::LeftButton);
    QVERIFY(!details->isVisible());
}

void TestHistoryScreen::longPressCopiesTheCommand()
{
    History h;
    h.addRun(QStringLiteral("journalctl -u nginx"), QStringLiteral("s1"), 1min);
    ui::HistoryScreen &screen = h.open();
    ui::CommandCard *card = screen.cards().first();
    // Pressed with no release: QTRY_COMPARE spins the event loop until the long-press copy reaches
    // the clipboard.
    QTest::mousePress(card, Qt::LeftButton);
    QTRY_COMPARE(h.clipboard.content, QStringLiteral("journalctl -u nginx"));
    QTest::mouseRelease(card, Qt::LeftButton);
    // The toast is checked only after the release, which must neither undo the copy nor open the
    // details dialog.
    QCOMPARE(h.toaster.last(), QStringLiteral("Copied|Command copied to clipboard"));
    // The release after a long press opens no details.
    QVERIFY(!h.shown<ui::CommandDetailsDialog>());
}

void TestHistoryScreen::clearAsksFirst()
{
    History h;
    h.addRun(QStringLiteral("uptime"), QStringLiteral("s1"), 1min);
    ui::HistoryScreen &screen = h.open();
    QCOMPARE(screen.clearButton()->toolTip(), QStringLiteral("Clear History"));
    // The first pass cancels and the second confirms. The same prompt title, message and button
    // texts are checked both times.
    for (const bool clear : {false, true}) {
        QTest::mouseClick(screen.clearButton(), Qt::LeftButton);
        auto *prompt = h.shown<ui::DestructivePrompt>();
        QVERIFY(prompt);
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Clear History"));
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(),
                 QStringLiteral("Are you sure you want to clear all command history?"));
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Clear"));
        QCOMPARE(prompt->cancelButton()->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(clear ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        QVERIFY(!prompt->isVisible());
        if (!clear) {
            // Waits briefly so any clear queued by the cancel would have landed; the run must
            // still be listed.
            QTest::qWait(20);
            QCOMPARE(h.shownCommands(), QStringList{"uptime"});
        }
    }
    // Clearing finishes asynchronously, so the test waits for the success toast before checking
    // the empty body and the emptied store.
    QTRY_COMPARE(h.toaster.last(), QStringLiteral("Success|Command history cleared"));
    QCOMPARE(screen.body(), ui::HistoryScreen::Body::empty);
    QVERIFY(screen.emptyText()->isVisible());
    QVERIFY(h.data.storage->getAllCommands().empty());
}

void TestHistoryScreen::everyControlHasAName()
{
    History h;
    h.addServer(QStringLiteral("s1"), QStringLiteral("web-01"));
    h.addRun(QStringLiteral("uptime"), QStringLiteral("s1"), 1min);
    ui::HistoryScreen &screen = h.open();
    // unnamedButtons lists buttons with no accessible name; an empty list means all have one. The
    // details dialog gets the same check below.
    QCOMPARE(unnamedButtons(screen), QStringList{});
    QCOMPARE(screen.searchField()->accessibleName(), QStringLiteral("Search commands"));
    QCOMPARE(screen.serverFilter()->accessibleName(), QStringLiteral("Filter by Server"));
    QVERIFY(!screen.cards().first()->accessibleName().isEmpty());
    // openDetails is called directly, not by clicking, so the dialog can be checked without a
    // pointer gesture.
    screen.openDetails(screen.cards().first()->record());
    QCOMPARE(unnamedButtons(*h.shown<ui::CommandDetailsDialog>()), QStringList{});
    // The page's own back button leaves the page itself, whatever toast is up.
    h.toaster.showing = true;
    QTest::mouseClick(screen.findChild<QToolButton *>(QStringLiteral("backButton")),
                      Qt::LeftButton);
    QCOMPARE(h.navigator.steps.size(), 1);
    QCOMPARE(h.navigator.steps.first().kind, QStringLiteral("close"));
    QCOMPARE(h.toaster.dismissals, 0);
}

CORVANE_TEST_MAIN(TestHistoryScreen)
#include "tst_history_screen.moc"
