// TerminalController against the real test sshd: the shell in the terminal, typing, refresh,
// resizing, failures written in red, a loss and the way back, the split-character fix and
// leaving the page.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/terminal/terminal_controller.h"
#include "support/await_task.h"
#include "support/category_log.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"

#include <QSignalSpy>
#include <QTest>

using corvane::core::SSHService;
using corvane::core::TerminalController;
using corvane::term::TerminalColor;
using corvane::term::TerminalModel;

namespace corvane::test {

namespace {

// Every line the terminal holds, scroll-back first.
QStringList allLines(const TerminalModel &model)
{
    // Rows run from -historySize() to rows() - 1, with negative rows in scroll-back; with 3
    // history lines and 24 rows that is rows -3..23, 27 lines.
    QStringList lines;
    for (int row = -model.historySize(); row < model.rows(); ++row)
        lines << model.lineText(row);
    return lines;
}

// Scans from the oldest scroll-back line down, so the first match wins and the row may be
// negative; callers compare rows of two matches to tell which came first.
std::optional<term::TerminalPosition> find(const TerminalModel &model, const QString &text)
{
    for (int row = -model.historySize(); row < model.rows(); ++row) {
        if (const int column = model.lineText(row).indexOf(text); column >= 0)
            return term::TerminalPosition{row, column};
    }
    return std::nullopt;
}

void type(TerminalModel &model, const QString &command)
{
    model.sendText(command);
    // The Return key carries "\r" as its text, which is what the shell takes as Enter; it is sent
    // as a separate input from the command text.
    model.sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

// One visit of the terminal page with everything it needs around it.
struct Visit
{
    // Declaration order matters: members are destroyed in reverse, so controller goes before ssh
    // and ssh before the navigator, dialogs and local data it refers to.
    LocalData local{QStringLiteral("terminal test key")};
    ScriptedDialogs dialogs;
    RecordingNavigator navigator;
    std::unique_ptr<SSHService> ssh;
    std::unique_ptr<TerminalController> controller;

    Visit(const TestServers &servers, const QString &password)
    {
        ssh = std::make_unique<SSHService>(dialogs,
                                           privateSettings(local.dir, servers.knownHostsFile()));
        const auto server = local.saveTestServer(servers, password, QStringLiteral("srv-1"));
        // Recorded before the controller exists, this is the navigator's first step;
        // wrongPasswordIsShownInRed expects no step after it.
        navigator.toNamed(QStringLiteral("/terminal/:serverId"), server.id);
        controller = std::make_unique<TerminalController>(
            *ssh, *local.storage, *local.vault, navigator, server.id);
    }

    // Only valid while controller is set; unknownServerIsShownInRed swaps it for a new one.
    TerminalModel &terminal() const { return *controller->terminal(); }

    void open() { controller->onInit(); }

    bool openConnected()
    {
        open();
        // Both conditions are needed: typing is refused until the shell is active, even once the
        // controller reports connected.
        return QTest::qWaitFor([this] { return controller->isConnected() && ssh->isShellActive(); },
                               30000);
    }
};

} // namespace

class TestTerminalController final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    std::optional<CategoryLog> m_log; // what the terminal logged, message by message

    std::unique_ptr<Visit> visit(const QString &password = {})
    {
        // Cleared per visit so each case's log checks see only its own lines.
        m_log->clear();
        return std::make_unique<Visit>(*m_servers,
                                       password.isNull() ? m_servers->sshPassword() : password);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        // Created after the servers load, and only lines of the "corvane.terminal" category are
        // gathered.
        m_log.emplace("corvane.terminal");
    }

    void cleanupTestCase() { m_log.reset(); }

    void typedCommandRunsInTheShell()
    {
        auto page = visit();
        // Made before open, so it counts every loading change from opening to connected.
        QSignalSpy loading(page->controller.get(), &TerminalController::isLoadingChanged);
        page->open();
        QCOMPARE(page->controller->serverId(), QStringLiteral("srv-1"));
        QCOMPARE(page->terminal().lineText(0), QStringLiteral("Connecting to server..."));
        // Index 2 of the standard palette, green; failures below use index 1, red.
        QVERIFY(page->terminal().cell(0, 0).foreground == TerminalColor::indexed(2));
        QVERIFY(page->controller->isLoading());

        QTRY_VERIFY_WITH_TIMEOUT(page->controller->isConnected(), 30000);
        QVERIFY(!page->controller->isLoading());
        // Exactly one change from open to connected, so loading does not toggle in between.
        QCOMPARE(loading.size(), 1);
        const auto success = find(page->terminal(), QStringLiteral("✓ Connected successfully!"));
        QVERIFY(success);
        QVERIFY(page->terminal().cell(success->row, 0).foreground == TerminalColor::indexed(2));

        // The quotes make the typed line differ from its output: a line reading exactly "hello"
        // can only come from the shell.
        type(page->terminal(), QStringLiteral("echo hel''lo"));
        QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(QStringLiteral("hello")),
                                 20000);
        // The greeting and prompt come after the success line, never before it.
        QVERIFY(find(page->terminal(), QStringLiteral("hello"))->row > success->row);

        // What was typed is counted in the log, never written there.
        QVERIFY(m_log->lines().contains(QStringLiteral("📤 Sending 1 bytes to SSH")));
        // 12 is the length of "echo hel''lo" and 1 is the "\r" of Return: the log carries byte
        // counts, and the loop below checks that none of the text appears.
        QVERIFY(m_log->lines().contains(QStringLiteral("📤 Sending 12 bytes to SSH")));
        for (const QString &line : std::as_const(m_log->lines()))
            QVERIFY2(!line.contains(QStringLiteral("hel")), qPrintable(line));
    }

    void typingBeforeTheShellOpensSendsNothing()
    {
        auto page = visit();
        page->open();
        // Had it run, this would print "early42"; the two refusals counted are one for the text
        // and one for the Return key.
        type(page->terminal(), QStringLiteral("echo early$((6*7))"));
        QCOMPARE(m_log->lines().count(
                     QStringLiteral("❌ Cannot send: connected=false, shellActive=false")),
                 2);

        QTRY_VERIFY_WITH_TIMEOUT(page->controller->isConnected(), 30000);
        type(page->terminal(), QStringLiteral("echo la''te"));
        QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(QStringLiteral("late")),
                                 20000);
        QVERIFY(!find(page->terminal(), QStringLiteral("early")));
        // Neither the typed text nor its arithmetic result may show up after the shell opens.
        QVERIFY(!allLines(page->terminal()).contains(QStringLiteral("42")));
    }

    void refreshOpensANewShellAndShowsEachChunkOnce()
    {
        auto page = visit();
        QVERIFY(page->openConnected());
        // Sets a variable in the first shell only; after the refresh it must read as empty.
        type(page->terminal(), QStringLiteral("export MARK=first"));

        QSignalSpy connected(page->controller.get(), &TerminalController::isLoadingChanged);
        // Calling connect again opens a new shell, so the success line now appears twice and
        // loading changes twice (on, then off).
        awaitTask(page->controller->connect());
        QVERIFY(page->controller->isConnected());
        QCOMPARE(allLines(page->terminal()).count(QStringLiteral("✓ Connected successfully!")), 2);

        // A new shell: the old one's variable is gone, and its output arrives once.
        type(page->terminal(), QStringLiteral("echo \"<$MARK>\" one$((1+1))"));
        // "<> one2" shows MARK is empty in the new shell; one$((1+1)) keeps the typed line from
        // matching.
        QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(QStringLiteral("<> one2")),
                                 20000);
        // Waits a moment so that a second copy of the output, if one were delivered, would have
        // arrived before the count.
        QTest::qWait(300);
        QCOMPARE(allLines(page->terminal()).count(QStringLiteral("<> one2")), 1);
        QCOMPARE(connected.size(), 2);
    }

    void wrongPasswordIsShownInRed()
    {
        // With a wrong password the visit ends not loading and not connected, and the failure goes
        // to the terminal rather than to navigation.
        auto page = visit(QStringLiteral("not the password"));
        page->open();
        QTRY_VERIFY_WITH_TIMEOUT(!page->controller->isLoading(), 30000);
        QVERIFY(!page->controller->isConnected());

        const auto error
            = find(page->terminal(), QStringLiteral("[Error] Connection failed: Exception: "));
        QVERIFY(error);
        QCOMPARE(error->column, 0);
        // The error line starts at column 0 in index 1, red.
        QVERIFY(page->terminal().cell(error->row, 0).foreground == TerminalColor::indexed(1));
        QVERIFY(
            page->terminal().lineText(error->row).contains(QStringLiteral("Failed to connect")));
        // The text after the error is back in the default colour.
        page->terminal().write(QByteArray("after"));
        QVERIFY(page->terminal().cell(page->terminal().cursor().row, 0).foreground.isDefault());

        // The log's first line is the connection error, with the same wording as the terminal.
        QVERIFY(m_log->lines().first().startsWith(
            QStringLiteral("Connection error: Exception: Failed to connect")));
        QVERIFY(page->navigator.steps.size() == 1); // only the visit itself: the page stays
        for (const QString &line : std::as_const(m_log->lines()))
            QVERIFY(!line.contains(QStringLiteral("not the password")));
    }

    void unknownServerIsShownInRed()
    {
        auto page = visit();
        // Navigates to and builds a controller for an id that was never saved, replacing the
        // visit's own controller.
        page->navigator.toNamed(QStringLiteral("/terminal/:serverId"), QStringLiteral("missing"));
        page->controller = std::make_unique<TerminalController>(*page->ssh,
                                                                *page->local.storage,
                                                                *page->local.vault,
                                                                page->navigator,
                                                                QStringLiteral("missing"));
        page->open();
        QTRY_VERIFY_WITH_TIMEOUT(!page->controller->isLoading(), 10000);
        const auto error
            = find(page->terminal(), QStringLiteral("[Error] Connection failed: Exception: "));
        QVERIFY(error);
        QVERIFY(page->terminal().cell(error->row, 0).foreground == TerminalColor::indexed(1));
    }

    void resizeReachesTheShell()
    {
        auto page = visit();
        page->open();
        // Not connected yet: only the log line; the size follows once the shell is open.
        page->terminal().resize(100, 30);
        QVERIFY(m_log->lines().contains(QStringLiteral("📏 Terminal resize: 100x30")));
        QTRY_VERIFY_WITH_TIMEOUT(page->controller->isConnected(), 30000);
        // The size is sent a moment after the shell opens; ask until the shell reports it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                type(page->terminal(), QStringLiteral("stty size"));
                return QTest::qWaitFor(
                    [&] { return allLines(page->terminal()).contains(QStringLiteral("30 100")); },
                    1000);
            },
            20000));

        // Already connected, the new size goes straight to the shell: 90 columns by 20 rows reads
        // "20 90".
        page->terminal().resize(90, 20);
        type(page->terminal(), QStringLiteral("stty size"));
        QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(QStringLiteral("20 90")),
                                 20000);
    }

    void characterSplitBetweenChunksArrivesWhole()
    {
        auto page = visit();
        QVERIFY(page->openConnected());
        QTest::qWait(300); // let the prompt settle
        // The three-byte € is cut after two bytes and the four-byte emoji after two, so each chunk
        // ends mid-character; decoding chunks on their own would give replacement characters,
        // which the last check rules out.
        Q_EMIT page->ssh->rawOutput(QByteArray("\r\nprice: \xe2\x82"));
        Q_EMIT page->ssh->rawOutput(QByteArray("\xac 5 \xf0\x9f"));
        Q_EMIT page->ssh->rawOutput(QByteArray("\x98\x80!"));
        QTRY_VERIFY(find(page->terminal(), QStringLiteral("price: € 5 😀!")));
        QVERIFY(!find(page->terminal(), QString(QChar::ReplacementCharacter)));
    }

    // A flood far larger than the terminal takes in at once never piles up on this side, and
    // none of it is lost: the shell is held back while the terminal catches up.
    void floodStaysBoundedAndArrivesWhole()
    {
        auto page = visit();
        QVERIFY(page->openConnected());
        qint64 mostQueued = 0;
        // Connected with the controller as context so the lambda goes away with it; it samples the
        // terminal's queue at each chunk and keeps the largest size seen.
        QObject::connect(page->ssh.get(), &SSHService::rawOutput, page->controller.get(), [&] {
            mostQueued = std::max(mostQueued, page->terminal().queuedBytes());
        });
        // seq 1 3000000 prints about 22.9 million bytes (2,000,001 seven-digit lines alone take
        // 16,000,008), nearly three times the 8 MiB cap checked below.
        type(page->terminal(), QStringLiteral("seq 1 3000000; echo FLOOD-$((6*7))"));
        QTRY_VERIFY_WITH_TIMEOUT(find(page->terminal(), QStringLiteral("FLOOD-42")), 120000);
        QVERIFY2(mostQueued < 8 * 1024 * 1024, QByteArray::number(mostQueued).constData());
        // The last lines came through in order, right above the marker.
        const auto marker = find(page->terminal(), QStringLiteral("FLOOD-42"));
        // The last two numbers sit right above the marker, so the end of the flood was neither
        // dropped nor reordered.
        QCOMPARE(page->terminal().lineText(marker->row - 1), QStringLiteral("3000000"));
        QCOMPARE(page->terminal().lineText(marker->row - 2), QStringLiteral("2999999"));
    }

    // A loss is written in red at once; the page then brings the shell back by itself and
    // says so below what was on the screen.
    void lossIsShownAndTheShellComesBack()
    {
        auto page = visit();
        QVERIFY(page->openConnected());
        QTest::qWait(500); // let the prompt settle
        // Emitting the signal directly stands for a broken channel without touching the real
        // connection.
        Q_EMIT page->ssh->connectionLost(QStringLiteral("channel broke"));
        QTRY_VERIFY(
            find(page->terminal(), QStringLiteral("[Error] SSH output error: channel broke")));
        const auto error = find(page->terminal(), QStringLiteral("[Error] SSH output error"));
        QVERIFY(page->terminal().cell(error->row, 0).foreground == TerminalColor::indexed(1));
        QVERIFY(m_log->lines().contains(QStringLiteral("SSH Output Error: channel broke")));
        QVERIFY(!page->controller->isConnected());
        // Right after the loss the reconnector is waiting and keeps the reason it was given.
        QCOMPARE(page->controller->reconnector().state(), core::SessionReconnector::State::waiting);
        QCOMPARE(page->controller->reconnector().reason(), QStringLiteral("channel broke"));

        // Nothing here calls connect: the controller reconnects by itself.
        QTRY_VERIFY_WITH_TIMEOUT(page->controller->isConnected(), 30000);
        const auto notice = find(page->terminal(), QStringLiteral("✓ Reconnected"));
        QVERIFY(notice);
        QVERIFY(notice->row > error->row);
        QVERIFY(page->terminal().cell(notice->row, 0).foreground == TerminalColor::indexed(2));
        type(page->terminal(), QStringLiteral("echo ba''ck"));
        QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(QStringLiteral("back")),
                                 20000);
    }

    // Asked over each page's own connection: two terminals on one server answer each about
    // its own shell, and neither sees a trace of the check.
    void foregroundProgramIsTold()
    {
        auto busy = visit();
        auto idle = visit();
        QVERIFY(busy->openConnected());
        QVERIFY(idle->openConnected());
        // Waits until each shell has echoed, so both are at a prompt before the first check.
        for (Visit *page : {busy.get(), idle.get()}) {
            type(page->terminal(), QStringLiteral("echo rea''dy"));
            QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(QStringLiteral("ready")),
                                     20000);
        }
        const auto runsProgram
            = [](Visit &page) { return awaitTask(page.controller->runsForegroundProgram()); };
        // A shell waiting at its prompt counts as running no foreground program.
        QVERIFY(!runsProgram(*busy));

        type(busy->terminal(), QStringLiteral("sleep 30"));
        // Polled, since sleep starts a moment after the line is sent.
        QVERIFY(QTest::qWaitFor([&] { return runsProgram(*busy); }, 20000));
        QVERIFY(m_log->lines().contains(QStringLiteral("Foreground program: sleep")));
        // The idle screen is recorded only once its queue has drained, so later output from the
        // check could not be mistaken for earlier output.
        QTRY_COMPARE(idle->terminal().queuedBytes(), qint64(0));
        const QStringList idleScreen = allLines(idle->terminal());
        QVERIFY(!runsProgram(*idle));
        QVERIFY(runsProgram(*busy));

        // Ctrl+C interrupts sleep, and the busy shell goes back to its prompt.
        busy->terminal().sendKey(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return !runsProgram(*busy); }, 20000));
        QTest::qWait(200);
        QCOMPARE(allLines(idle->terminal()), idleScreen);
        // The check leaves no text on either screen: the idle screen is unchanged and no "ps -"
        // shows up on the busy one.
        QVERIFY(!find(busy->terminal(), QStringLiteral("ps -")));
    }

    void programsThatCountAsForeground_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // a line that says the command has started
        QTest::addColumn<bool>("expected");

        // A background job does not count; the quotes in start''ed and in''ner> stop the typed
        // line from matching the shown line.
        QTest::newRow("job in the background")
            << QStringLiteral("sleep 30 & echo start''ed") << QStringLiteral("started") << false;
        QTest::newRow("shell inside the login shell")
            << QStringLiteral("PS1='in''ner> ' sh") << QStringLiteral("inner>") << true;
    }

    void programsThatCountAsForeground()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, expected);

        auto page = visit();
        QVERIFY(page->openConnected());
        type(page->terminal(), typed);
        QTRY_VERIFY_WITH_TIMEOUT(allLines(page->terminal()).contains(shown), 20000);
        QCOMPARE(awaitTask(page->controller->runsForegroundProgram()), expected);
    }

    // Closing must never wait on a check that cannot be made.
    void foregroundCheckWithoutConnectionSaysNo()
    {
        auto page = visit();
        page->open();
        // Checked while still connecting: it answers false at once instead of waiting for the
        // shell.
        QVERIFY(!awaitTask(page->controller->runsForegroundProgram()));
        QTRY_VERIFY_WITH_TIMEOUT(page->controller->isConnected(), 30000);
        page->controller->onClose();
        // After onClose it answers false again, and each of the two skipped checks is logged.
        QVERIFY(!awaitTask(page->controller->runsForegroundProgram()));
        QCOMPARE(m_log->lines().count(QStringLiteral("Foreground check skipped: not connected")),
                 2);
    }

    void leavingThePageDisconnects()
    {
        auto page = visit();
        QVERIFY(page->openConnected());
        QCOMPARE(page->ssh->connectionStatus(), SSHService::ConnectionStatus::connected);
        page->controller->onClose();
        // onClose drops the view controller at once; the SSH side reaches disconnected a little
        // later.
        QVERIFY(!page->controller->viewController());
        QTRY_COMPARE_WITH_TIMEOUT(
            page->ssh->connectionStatus(), SSHService::ConnectionStatus::disconnected, 10000);

        // Output that still arrives after leaving is not shown. What came before leaving may
        // still be waiting for the next frame, so let that be drawn first.
        QTRY_COMPARE(page->terminal().queuedBytes(), qint64(0));
        const QStringList before = allLines(page->terminal());
        // Output sent after leaving must leave the screen exactly as it was.
        Q_EMIT page->ssh->rawOutput(QByteArray("late output"));
        QTest::qWait(50);
        QCOMPARE(allLines(page->terminal()), before);
    }

    void leavingWhileConnectingWritesNothingMore()
    {
        auto page = visit();
        page->open();
        // Closing straight after open, while the connection is still being made.
        page->controller->onClose();
        QTest::qWait(2000);
        // Two seconds later nothing more has been written, neither success nor error, and SSH
        // stays unconnected.
        QVERIFY(!find(page->terminal(), QStringLiteral("✓ Connected successfully!")));
        QVERIFY(!find(page->terminal(), QStringLiteral("[Error]")));
        QVERIFY(!page->ssh->isConnected());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestTerminalController)
#include "tst_terminal_controller.moc"
