// The terminal page offscreen with a controller whose server cannot be found: its title bar,
// the failure written in red while the page stays, reconnect, clear, back, the focus and the
// banner of a lost connection.
#include "core/ssh/ssh_service.h"
#include "core/terminal/terminal_controller.h"
#include "support/category_log.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "term/terminal_model.h"
#include "ui/app/assistant_overlay.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_theme.h"
#include "ui/terminal/terminal_view.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/reconnect_banner.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using corvane::core::TerminalController;
using corvane::term::TerminalColor;
using corvane::ui::TerminalScreen;

namespace corvane::test {

namespace {

// Returns the first row, counted from the top of the visible screen, whose text contains text, or
// -1 if no row does.
int rowOf(const term::TerminalModel &model, const QString &text)
{
    for (int row = 0; row < model.rows(); ++row)
        if (model.lineText(row).contains(text))
            return row;
    return -1;
}

// A page for a server that is not stored: connecting fails at once, with no network.
struct TerminalPage
{
    LocalData local;
    ScriptedDialogs dialogs;
    RecordingNavigator navigator;
    std::unique_ptr<core::SSHService> ssh;
    std::unique_ptr<TerminalController> controller;
    std::unique_ptr<TerminalScreen> screen;

    // Order matters here. The known-hosts files live inside the temporary data folder. The
    // navigator starts at /home and then at the terminal route, so it holds exactly two steps that
    // later checks can compare against. onInit starts the connect, which fails because no server
    // is stored under that id. The window is made active so the terminal view can take keyboard
    // focus.
    explicit TerminalPage(QSize size = {1280, 800})
    {
        core::SshSettings settings;
        settings.knownHostsFile = local.dir.filePath(QStringLiteral("known_hosts"));
        settings.userKnownHostsFile = local.dir.filePath(QStringLiteral("user_known_hosts"));
        ssh = std::make_unique<core::SSHService>(dialogs, settings);
        navigator.toNamed(QStringLiteral("/home"));
        navigator.toNamed(QStringLiteral("/terminal/:serverId"), QStringLiteral("no-such-server"));
        controller = std::make_unique<TerminalController>(
            *ssh, *local.storage, *local.vault, navigator, QStringLiteral("no-such-server"));
        controller->onInit();
        screen = std::make_unique<TerminalScreen>(*controller, navigator);
        screen->resize(size);
        screen->show();
        QApplication::setActiveWindow(screen.get());
    }

    // Dereferences the controller's model, so it is valid only while the controller lives.
    term::TerminalModel &terminal() const { return *controller->terminal(); }
};

} // namespace

class TestTerminalScreen final : public QObject
{
    Q_OBJECT

private:
    // Created once for the whole run. Applying a theme changes the application, so every later
    // test sees the last theme applied.
    std::unique_ptr<ui::ThemeApplier> m_themes;
    // Optional so that it can be started in initTestCase and torn down in cleanupTestCase; it
    // collects lines from the corvane.ui.terminal category.
    std::optional<CategoryLog> m_log;

private Q_SLOTS:
    void initTestCase()
    {
        m_themes = std::make_unique<ui::ThemeApplier>(
            *static_cast<QApplication *>(QCoreApplication::instance()));
        m_log.emplace("corvane.ui.terminal");
        // The folder the rendering tests save their screenshots into.
        QDir().mkpath(QStringLiteral("/tmp/shots/terminal"));
    }

    void cleanupTestCase() { m_log.reset(); }

    void showsTheTitleBarAndTakesTheFocus()
    {
        // Cleared first because the comparison below expects exactly one logged line from this
        // page.
        m_log->clear();
        TerminalPage page;
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        const auto labels = page.screen->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == QStringLiteral("SSH Terminal");
        }));
        QCOMPARE(page.screen->refreshButton()->toolTip(), QStringLiteral("Reconnect"));
        QCOMPARE(page.screen->clearButton()->toolTip(), QStringLiteral("Clear"));
        QCOMPARE(page.screen->view()->terminal(), page.controller->terminal());
        QTRY_VERIFY(page.screen->view()->hasFocus());
        QCOMPARE(m_log->lines(), QStringList{QStringLiteral("Focus requested for terminal")});
    }

    void everyButtonHasAName()
    {
        TerminalPage page;
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        QCOMPARE(test::unnamedButtons(*page.screen), QStringList());
    }

    void failureIsWrittenInRedAndThePageStays()
    {
        TerminalPage page;
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        // Waits for the failed connect to finish, after which the progress ring must be hidden.
        QTRY_VERIFY(!page.controller->isLoading());
        auto *progress = page.screen->findChild<ui::ProgressRing *>();
        QVERIFY(progress && !progress->isVisible());
        const int row
            = rowOf(page.terminal(), QStringLiteral("[Error] Connection failed: Exception: "));
        // Must be below row 0, since the "Connecting to server..." line is written before the
        // failure.
        QVERIFY(row > 0);
        // Index 1 is the standard ANSI red in the terminal palette.
        QVERIFY(page.terminal().cell(row, 0).foreground == TerminalColor::indexed(1));
        QCOMPARE(page.navigator.steps.size(), 2); // nobody navigated away
    }

    void reconnectConnectsAgain()
    {
        TerminalPage page;
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        QTRY_VERIFY(!page.controller->isLoading());
        QTest::mouseClick(page.screen->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(!page.controller->isLoading());
        // Counts rows whose text equals the line exactly. Two rows means a reconnect adds a second
        // line below the first and does not clear the screen.
        int connecting = 0;
        for (int row = 0; row < page.terminal().rows(); ++row)
            connecting
                += page.terminal().lineText(row) == QStringLiteral("Connecting to server...");
        QCOMPARE(connecting, 2);
        QVERIFY(page.screen->view()->hasFocus());
    }

    void clearEmptiesTheAlternateScreen()
    {
        TerminalPage page;
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        // Written straight into the model: 1049h switches to the alternate screen and 5;5H moves
        // the cursor. After the clear the text is gone, and 1049l returns to the main screen,
        // where the earlier "Connecting" line must still be present.
        page.terminal().write(QByteArray("\x1b[?1049h\x1b[5;5Hfull-screen program"));
        QTest::mouseClick(page.screen->clearButton(), Qt::LeftButton);
        QCOMPARE(rowOf(page.terminal(), QStringLiteral("full-screen program")), -1);
        page.terminal().write(QByteArray("\x1b[?1049l"));
        QVERIFY(rowOf(page.terminal(), QStringLiteral("Connecting to server...")) >= 0);
    }

    // The banner follows the reconnector: hidden while up, the countdown and both actions
    // while down, only "Reconnect now" once stopped; an attempt that fails shows why.
    void bannerShowsALossAndItsActions()
    {
        TerminalPage page;
        auto &reconnector = page.controller->reconnector();
        // An hour-long second keeps the countdown from ticking during the test, so the status
        // shows the first wait (1 s) and, after one failed attempt, the second wait (2 s).
        reconnector.setSecondLength(std::chrono::hours(1));
        ui::ReconnectBanner *banner = page.screen->reconnectBanner();
        QTRY_VERIFY(!page.controller->isLoading());
        QVERIFY(!banner->isVisible());

        // Called on the reconnector directly, so the banner reacts without any real session.
        reconnector.connectionLost(QStringLiteral("The connection to the server was lost"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->headline(), QStringLiteral("Connection lost"));
        QCOMPARE(banner->status(), QStringLiteral("Reconnecting in 1 s…"));
        QCOMPARE(banner->detail(), QStringLiteral("The connection to the server was lost"));
        QVERIFY(banner->stopButton()->isVisible());
        QCOMPARE(test::unnamedButtons(*page.screen), QStringList());
        // Below the title bar, above the terminal.
        QVERIFY(banner->geometry().bottom() <= page.screen->view()->geometry().top());

        QTest::mouseClick(banner->stopButton(), Qt::LeftButton);
        QCOMPARE(reconnector.state(), core::SessionReconnector::State::stopped);
        QCOMPARE(banner->headline(), QStringLiteral("Disconnected"));
        QVERIFY(!banner->stopButton()->isVisible());

        // The server record is gone, so the attempt fails and the countdown starts over.
        QTest::mouseClick(banner->reconnectNowButton(), Qt::LeftButton);
        // The attempt runs asynchronously, so the test waits until the reconnector is back in its
        // waiting state.
        QTRY_COMPARE(reconnector.state(), core::SessionReconnector::State::waiting);
        QCOMPARE(banner->status(), QStringLiteral("Reconnecting in 2 s…"));
        QVERIFY2(banner->detail().startsWith(QStringLiteral("Exception: ")),
                 qPrintable(banner->detail()));
        QVERIFY(!page.controller->isConnected());

        // Connecting by hand replaces the way back, banner and all.
        QTest::mouseClick(page.screen->refreshButton(), Qt::LeftButton);
        QVERIFY(!banner->isVisible());
    }

    void backLeavesThePage()
    {
        TerminalPage page;
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        const auto buttons = page.screen->findChildren<QToolButton *>();
        // The back button is found by its tool tip, since the screen exposes no accessor for it.
        const auto back = std::find_if(buttons.begin(), buttons.end(), [](const QToolButton *b) {
            return b->toolTip() == QStringLiteral("Back");
        });
        QVERIFY(back != buttons.end());
        QTest::mouseClick(*back, Qt::LeftButton);
        QCOMPARE(page.navigator.steps.last().kind, QStringLiteral("back"));
    }

    // Reuses the four theme and size rows of renders.
    void assistantButtonLeavesTheCellsClear_data() { renders_data(); }

    // The window's assistant button floats over every page; on this one the terminal's cells
    // end above it, so that it hides neither the prompt nor a full-screen program's last lines.
    void assistantButtonLeavesTheCellsClear()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        m_themes->apply(dark ? core::ThemeController::ThemeMode::dark
                             : core::ThemeController::ThemeMode::light);
        TerminalPage page(size);
        // The view's height before the overlay exists, used to show that it gets shorter with the
        // overlay present.
        const int alone = page.screen->view()->height();
        QWidget window;
        window.resize(size);
        // Places the page inside a bare window with the assistant overlay stacked above it, both
        // filling the window.
        page.screen->setParent(&window);
        page.screen->setGeometry(window.rect());
        auto *overlay = new ui::AssistantOverlay(&window);
        overlay->setGeometry(window.rect());
        window.show();
        page.screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!page.controller->isLoading());
        page.terminal().write(QByteArray("deploy@web-01:~$ "));

        const QRect button = overlay->toggleButton()->geometry();
        // The bottom edge of the view, mapped into window coordinates, must end at or above the
        // top of the toggle button. QTRY is used because the layout may only settle after the
        // window is shown.
        QTRY_VERIFY(
            page.screen->view()->mapTo(&window, QPoint(0, page.screen->view()->height())).y()
            <= button.top());
        QVERIFY(page.screen->view()->height() < alone);
        // The strip under the cells keeps the terminal's colour, in either theme.
        const QImage image = window.grab().toImage();
        // The pixel 4 px in from the bottom-left corner lies under the cells, and must show the
        // terminal background rather than the page behind it.
        QCOMPARE(image.pixelColor(4, size.height() - 4), ui::TerminalTheme::standard().background);
        QVERIFY(image.save(QStringLiteral("/tmp/shots/terminal/with-assistant-%1-%2.png")
                               .arg(dark ? u"dark" : u"light")
                               .arg(size.width())));
        // The page goes with the fixture, not with the window.
        page.screen->setParent(nullptr);
    }

    // Two themes, each at a wide and a narrow size.
    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light wide") << false << QSize(1280, 800);
        QTest::newRow("dark wide") << true << QSize(1280, 800);
        QTest::newRow("light narrow") << false << QSize(640, 560);
        QTest::newRow("dark narrow") << true << QSize(640, 560);
    }

    void renders()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        m_themes->apply(dark ? core::ThemeController::ThemeMode::dark
                             : core::ThemeController::ThemeMode::light);
        TerminalPage page(size);
        QVERIFY(QTest::qWaitForWindowExposed(page.screen.get()));
        QTRY_VERIFY(!page.controller->isLoading());
        // A coloured prompt and ls listing written straight into the model, with no shell behind
        // it.
        page.terminal().write(
            QByteArray("\x1b[1;32mdeploy@web-01\x1b[0m:\x1b[1;34m~\x1b[0m$ ls --color\r\n"
                       "\x1b[1;34mbackups\x1b[0m  \x1b[1;32mdeploy.sh\x1b[0m  notes.txt  "
                       "\x1b[1;36mcurrent\x1b[0m -> releases/42\r\n"
                       "\x1b[1;32mdeploy@web-01\x1b[0m:\x1b[1;34m~\x1b[0m$ "));
        // Puts the pointer inside the page, near its bottom edge, and waits briefly before the
        // grab.
        QCursor::setPos(page.screen->mapToGlobal(QPoint(size.width() / 2, size.height() - 10)));
        QTest::qWait(50);
        const QImage image = page.screen->grab().toImage();
        QVERIFY(image.save(QStringLiteral("/tmp/shots/terminal/screen-%1-%2.png")
                               .arg(dark ? u"dark" : u"light")
                               .arg(size.width())));
        // The title bar keeps its own dark colour in both themes.
        QCOMPARE(image.pixelColor(image.width() / 2, 3), QColor(0x1E, 0x1E, 0x1E));
    }
};

} // namespace corvane::test

// The macro supplies main() for this test class.
CORVANE_TEST_MAIN(corvane::test::TestTerminalScreen)
#include "tst_terminal_screen.moc"
