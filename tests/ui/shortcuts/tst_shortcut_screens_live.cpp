// Shortcuts run through the screens on the test sshd: the chooser, the running dialog, the
// result with the real output and exit status, a cancelled run, and the history that follows.
#include "core/history/history_controller.h"
#include "shortcut_screens_fixture.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "ui/history/command_card.h"
#include "ui/history/history_screen.h"
#include "ui/shortcuts/accent_button.h"
#include "ui/shortcuts/command_result_dialog.h"
#include "ui/shortcuts/running_dialog.h"
#include "ui/shortcuts/shortcut_card.h"
#include "ui/widgets/pressable_card.h"
#include "ui/widgets/server_chooser.h"

#include <QPointer>
#include <QPushButton>

using namespace corvane;
using namespace corvane::test;

// A single fixture, window and stored server are shared by every test function, so history records
// pile up from one test to the next. That is why tests compare counts against a value taken before
// the run and look only at the newest card.
class TestShortcutScreensLive final : public QObject
{
    Q_OBJECT

private:
    // Kept optional because TestServers::load may throw inside QVERIFY_THROWS_NO_EXCEPTION, which
    // leaves it empty.
    std::optional<TestServers> m_servers;
    std::unique_ptr<ShortcutScreens> m_f;
    QString m_serverId;

    // Runs the shortcut through its card and the chooser, and waits for the result dialog.
    ui::CommandResultDialog *runThroughTheScreen(const core::ShortcutModel &shortcut,
                                                 bool cancel = false)
    {
        // Finds the card by shortcut id; if several match, the last one wins. Each step that fails
        // returns nullptr, so the caller's QVERIFY fails there.
        ui::ShortcutCard *card = nullptr;
        for (ui::ShortcutCard *candidate : m_f->screen->cards()) {
            if (candidate->shortcut().id == shortcut.id)
                card = candidate;
        }
        if (!card)
            return nullptr;
        QTest::mouseClick(card->runButton(), Qt::LeftButton);
        auto *chooser = m_f->shown<ui::ServerChooser>();
        // Only the one test server is stored, so exactly one chooser entry is expected.
        if (!chooser || chooser->entries().size() != 1)
            return nullptr;
        QTest::mouseClick(chooser->entries().first(), Qt::LeftButton);
        // A QPointer goes null if the running dialog is deleted when the run ends. That is why it
        // is checked again before isVisible below.
        QPointer<ui::RunningDialog> running = m_f->shown<ui::RunningDialog>();
        if (!running)
            return nullptr;
        if (cancel) {
            // Waits up to 20 s for the controller to report a run in progress. A further 500 ms
            // passes before Cancel is pressed.
            if (!QTest::qWaitFor([this] { return m_f->controller->isRunning(); }, 20000))
                return nullptr;
            QTest::qWait(500);
            QTest::mouseClick(running->cancelButton(), Qt::LeftButton);
        }
        ui::CommandResultDialog *result = nullptr;
        // The lambda stores the dialog it finds as a side effect, and gives up after 30 s.
        const bool ended = QTest::qWaitFor(
            [&] { return (result = m_f->shown<ui::CommandResultDialog>()) != nullptr; }, 30000);
        if (!ended)
            return nullptr;
        // A running dialog left open only logs a warning; the result is still returned.
        if (running && running->isVisible())
            qWarning("The running dialog stayed open");
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The password goes into the vault under "password_" + the server id. server.password
        // holds what storeCredentials returns, and is then saved with the server.
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        m_f = std::make_unique<ShortcutScreens>();
        core::ServerModel server = core::ServerModel::create(QStringLiteral("test sshd"),
                                                             m_servers->sshHost(),
                                                             m_servers->sshPort(),
                                                             m_servers->sshUser());
        server.password = awaitTask(m_f->vault->storeCredentials(
            QStringLiteral("password_") + server.id, m_servers->sshPassword()));
        awaitTask(m_f->storage->saveServer(server));
        m_serverId = server.id;
        // Reloaded after the save so that the chooser lists the new server.
        m_f->servers->loadServers();
        // Accepts the first host key prompt from the test sshd.
        m_f->dialogs.hostKeyAnswers = {true};
        // At width 900 the screen uses the desktop layout.
        m_f->open(900);
    }

    void cleanupTestCase() { m_f.reset(); }

    void runShowsTheRealOutcome_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        // The printf prints "hello" with a CR LF ending, and the dialog is expected to show it as
        // "hello\n".
        QTest::newRow("prints") << QStringLiteral("printf 'hello\\r\\n'") << true
                                << QStringLiteral("Command Executed") << QStringLiteral("hello\n")
                                << QStringLiteral("Exit status: 0");
        QTest::newRow("prints nothing")
            << QStringLiteral("true") << true << QStringLiteral("Command Executed")
            << QStringLiteral("✓ Command completed successfully")
            << QStringLiteral("Exit status: 0");
        // The text written to stderr is what is shown, and exit code 3 is what the status line
        // reports.
        QTest::newRow("fails with its error output")
            << QStringLiteral("echo 'no such unit' >&2; exit 3") << false
            << QStringLiteral("Execution Failed") << QStringLiteral("no such unit\n")
            << QStringLiteral("Exit status: 3");
    }

    void runShowsTheRealOutcome()
    {
        QFETCH(QString, command);
        QFETCH(bool, success);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        // The shortcut is named after the data tag, which gives each row its own card.
        const auto shortcut = m_f->addStored(
            QString::fromLatin1(QTest::currentDataTag()), QStringLiteral("System"), command);
        const auto before = m_f->storage->getAllCommands().size();
        ui::CommandResultDialog *result = runThroughTheScreen(shortcut);
        QVERIFY(result);
        QCOMPARE(result->isSuccess(), success);
        QCOMPARE(result->title(), title);
        QCOMPARE(result->shownText(), shown);
        QCOMPARE(result->statusText(), status);
        result->reject();
        // The history record is written after the dialog closes, so the test retries until the
        // count grows by exactly one.
        QTRY_COMPARE(m_f->storage->getAllCommands().size(), before + 1);

        // The history screen shows the run at the top, with how it ended.
        core::HistoryController history(m_f->toaster, m_f->clipboard, *m_f->storage);
        history.onInit();
        ui::HistoryScreen screen(history, *m_f->servers, m_f->navigator, m_f->clock);
        QVERIFY(!screen.cards().isEmpty());
        ui::CommandCard *card = screen.cards().first();
        QCOMPARE(card->record().command, command);
        QCOMPARE(card->record().isSuccess, success);
        QCOMPARE(card->record().exitCode, success ? 0 : 3);
        QCOMPARE(card->serverLine(), QStringLiteral("Server: test sshd"));
        // The fixture clock was not moved, so the newest record reads as "just now".
        QCOMPARE(card->timeLine(), QStringLiteral("just now"));
    }

    void cancelEndsAWaitingCommand()
    {
        // sleep 60 would outlast the 30 s wait in runThroughTheScreen, so the result dialog can
        // only come from the cancel ending the run.
        const auto shortcut = m_f->addStored(
            QStringLiteral("Sleep"), QStringLiteral("System"), QStringLiteral("sleep 60"));
        ui::CommandResultDialog *result = runThroughTheScreen(shortcut, /*cancel=*/true);
        QVERIFY(result);
        QVERIFY(!result->isSuccess());
        QCOMPARE(result->title(), QStringLiteral("Execution Failed"));
        QCOMPARE(result->statusText(), QStringLiteral("Cancelled"));
        QVERIFY(!m_f->controller->isRunning());
        result->reject();
    }
};

CORVANE_TEST_MAIN(TestShortcutScreensLive)
#include "tst_shortcut_screens_live.moc"
