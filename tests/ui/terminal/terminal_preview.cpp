// Drives a real shell on the test sshd through the terminal page and saves what it shows
// after each step (colours, top, vim, less, a resize, wide characters) as PNG files, in both
// themes: a tool for looking at the terminal, not a test.
//
//   terminal_preview <output folder> [<test-servers dir>]
#include "core/ssh/reconnect_schedule.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/terminal/terminal_controller.h"
#include "support/local_data.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace corvane;

namespace {

struct Step
{
    const char *name;
    QString keys; // typed as they are; \r is Enter
    int settleMs;
};

} // namespace

int main(int argc, char **argv)
{
    // Only fills the platform in when it is unset, so a caller can still ask for a visible one; it
    // has to happen before QApplication is built, because the platform is picked then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The usage error returns 2 and a failed connection returns 1, so a script can tell the two
    // apart.
    if (argc < 2) {
        std::fprintf(stderr, "usage: terminal_preview <output folder> [<test-servers dir>]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // With no second argument, TestServers::load() uses its own default location.
    const auto servers = argc > 2 ? test::TestServers::load(QString::fromLocal8Bit(argv[2]))
                                  : test::TestServers::load();
    ui::ThemeApplier themes(app);

    test::LocalData local;
    test::ScriptedDialogs dialogs;
    test::RecordingNavigator navigator;
    core::SSHService ssh(dialogs, test::privateSettings(local.dir, servers.knownHostsFile()));
    // The server record, with its password, has to be stored before the controller is built from
    // its id, or the controller would find no server to connect to.
    const auto server = local.saveTestServer(servers, servers.sshPassword());
    navigator.toNamed(QStringLiteral("/terminal/:serverId"), server.id);
    core::TerminalController controller(ssh, *local.storage, *local.vault, navigator, server.id);
    controller.onInit();
    ui::TerminalScreen screen(controller, navigator);
    screen.resize(1000, 640);
    screen.show();
    // Waits up to 30 seconds for a live session; with none there is nothing worth capturing, so
    // the tool stops.
    if (!QTest::qWaitFor([&] { return controller.isConnected(); }, 30000)) {
        std::fprintf(stderr, "could not connect\n");
        return 1;
    }
    // Gives the shell a second to print its prompt before the first keys are typed.
    QTest::qWait(1000);

    // The shell loops over the 8 base colours and prints foreground, bright foreground, background
    // and bright background samples (SGR 3x, 9x, 4x, 10x). It then prints text attributes, a
    // 256-colour and a 24-bit colour sample, and finally a line of multibyte UTF-8 characters
    // written as hex escapes. The backslashes are doubled so that the shell's printf reads the
    // escapes, not the C++ compiler.
    const QString colours = QStringLiteral(
        "for i in 0 1 2 3 4 5 6 7; do printf '\\e[3%dm fg%d \\e[9%dm bright%d \\e[0m\\e[4%dm  "
        "\\e[10%dm  \\e[0m\\n'"
        " $i $i $i $i $i $i; done; printf '\\e[1mbold\\e[0m \\e[3mitalic\\e[0m "
        "\\e[4munderline\\e[0m "
        "\\e[9mstrike\\e[0m \\e[7mreverse\\e[0m \\e[38;5;208m256-orange\\e[0m "
        "\\e[38;2;255;105;180mtruecolor\\e[0m\\n';"
        " printf 'h\\xc3\\xa9llo w\\xc3\\xb6rld \\xe2\\x80\\x94 \\xe6\\xbc\\xa2\\xe5\\xad\\x97 "
        "\\xe2\\x9c\\x93 \\xe2\\x94\\x80\\xe2\\x94\\x82\\n'\r");
    // Steps run in order. Each program step is followed by a step that quits it, so the next step
    // starts again at the prompt; vim-quit sends Escape first so that vim takes the :q! as a
    // command.
    const Step steps[] = {
        {"colours", colours, 800},
        {"ls", QStringLiteral("ls -la --color=always /etc | head -20\r"), 800},
        {"top", QStringLiteral("top\r"), 2500},
        {"top-quit", QStringLiteral("q"), 800},
        {"vim", QStringLiteral("vim -u NONE -c 'syntax on' /etc/passwd\r"), 1500},
        {"vim-quit", QStringLiteral("\x1b:q!\r"), 800},
        {"less", QStringLiteral("less /etc/services\r"), 1200},
        {"less-quit", QStringLiteral("q"), 800},
    };
    // Counts the files saved, including the extra resize shot, so the two-digit prefixes sort in
    // the order things happened.
    int index = 0;
    for (const Step &step : steps) {
        controller.terminal()->sendText(step.keys);
        QTest::qWait(step.settleMs);
        // Each step is captured in light and then in dark. Only the theme changes between the two
        // shots, not what the terminal holds.
        for (const bool dark : {false, true}) {
            themes.apply(dark ? core::ThemeController::ThemeMode::dark
                              : core::ThemeController::ThemeMode::light);
            // A short wait so the page can repaint in the new theme before the grab.
            QTest::qWait(50);
            // Example: the fourth step (index 3) in dark gives "<out>/live-03-top-quit-dark.png".
            screen.grab().save(QStringLiteral("%1/live-%2-%3-%4.png")
                                   .arg(out)
                                   .arg(index, 2, 10, QLatin1Char('0'))
                                   .arg(QString::fromLatin1(step.name), dark ? u"dark" : u"light"));
        }
        ++index;
        // While vim is still open, the page is shrunk and grabbed once, in dark, the last theme
        // applied. It is then restored to 1000×640 before vim-quit runs, and the resize shot takes
        // its own index.
        if (QByteArray(step.name) == "vim") {
            // A resize while a full-screen program runs.
            screen.resize(760, 480);
            QTest::qWait(1200);
            screen.grab().save(QStringLiteral("%1/live-%2-vim-resized.png")
                                   .arg(out)
                                   .arg(index++, 2, 10, QLatin1Char('0')));
            screen.resize(1000, 640);
            QTest::qWait(800);
        }
    }
    // The page after its connection dropped: the countdown standing still at its third wait,
    // then retrying stopped, wide and narrow.
    auto &reconnector = controller.reconnector();
    // Making a reconnect "second" last an hour freezes the countdown for the rest of the run.
    reconnector.setSecondLength(std::chrono::hours(1));
    reconnector.setSchedule(core::ReconnectSchedule(std::chrono::seconds(4)));
    // Emitting the signal on the service fakes a dropped connection without touching the network.
    Q_EMIT ssh.connectionLost(QStringLiteral("The connection to the server was lost"));
    QTest::qWait(300);
    // Saves four files per state: widths 1000 and 520, each in light and dark, e.g.
    // "<out>/lost-520-dark.png". The page is left at 520 wide afterwards.
    const auto grabStates = [&](const char *state) {
        for (const int width : {1000, 520}) {
            screen.resize(width, 640);
            for (const bool dark : {false, true}) {
                themes.apply(dark ? core::ThemeController::ThemeMode::dark
                                  : core::ThemeController::ThemeMode::light);
                QTest::qWait(100);
                screen.grab().save(QStringLiteral("%1/%2-%3-%4.png")
                                       .arg(out, QString::fromLatin1(state))
                                       .arg(width)
                                       .arg(dark ? u"dark" : u"light"));
            }
        }
    };
    grabStates("lost");
    // Stopping the reconnector moves the page to its stopped state for the second set of shots.
    reconnector.stop();
    QTest::qWait(300);
    grabStates("stopped");
    // Closes the controller while the application and the service still exist, then lets pending
    // events run.
    controller.onClose();
    QTest::qWait(300);
    return 0;
}
