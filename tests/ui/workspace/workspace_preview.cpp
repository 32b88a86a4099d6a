// Runs the whole program against the test sshd, opens sessions in tabs, splits a terminal three
// ways and turns broadcast on, and saves the window after each step as PNG files in both themes,
// wide and narrow: a tool for looking at the workspace, not a test.
//
//   workspace_preview <output folder>
#include "core/app/route_names.h"
#include "core/settings/theme_controller.h"
#include "integration/app/started_program.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

using namespace corvane;

// Drives the started program to a workspace with three split panes, then photographs it in four
// states for each theme. It waits up to ten seconds for the home route before adding two servers.
// The save helper captures each state at two sizes, so each pass writes eight files and the two
// passes write sixteen. The theme is read at capture time, so toggling at the end of the first
// pass relabels everything in the second.
int main(int argc, char **argv)
{
    // An existing platform choice is kept, and this must happen before QApplication is built
    // because the platform is chosen then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exit code 2 means wrong usage; exit code 1 means the home screen never appeared.
    if (argc < 2) {
        std::fprintf(stderr, "usage: workspace_preview <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    test::StartedProgram program;
    auto &window = program.application->window();
    auto &workspace = program.application->workspace();
    if (!QTest::qWaitFor([&] { return window.router().currentRoute() == core::routes::home; },
                         10000)) {
        std::fprintf(stderr, "the home screen did not come\n");
        return 1;
    }
    const auto web = program.addServer(QStringLiteral("web-1"));
    const auto db = program.addServer(QStringLiteral("db-1"));

    window.router().toNamed(core::routes::monitoring, db.id);
    window.router().toNamed(core::routes::terminal, web.id);
    window.show();
    // The first split puts db-1 beside web-1, and the split without an id divides the current pane
    // again, giving three panes.
    workspace.split(Qt::Horizontal, db.id);
    workspace.split(Qt::Vertical);
    ui::SessionTab *tab = workspace.currentTab();
    // A fixed four-second wait; nothing checks that sessions are ready.
    QTest::qWait(4000);

    auto save = [&](const char *name) {
        for (const int width : {1280, 520}) {
            // Wide is 1280×800 and narrow is 520×860, and the same 600 threshold picks the file
            // label.
            window.resize(width, width > 600 ? 800 : 860);
            QTest::qWait(400);
            const QString file
                = QStringLiteral("%1/%2-%3-%4.png")
                      .arg(out,
                           QString::fromLatin1(name),
                           width > 600 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                           program.application->registry().find<core::ThemeController>().isDark()
                               ? QStringLiteral("dark")
                               : QStringLiteral("light"));
            window.grab().save(file);
            std::printf("%s\n", qPrintable(file));
        }
    };
    for (int theme = 0; theme < 2; ++theme) {
        // The tab is shown again on each pass because later steps switch to another tab and to
        // home.
        workspace.showTab(tab);
        // This clears the broadcast left on by the previous pass.
        tab->setBroadcasting(false);
        save("splits");
        tab->setBroadcasting(true);
        tab->setReceivesBroadcast(tab->panes().last(), true);
        save("broadcast");
        // The first tab is the one the monitoring route opened before the terminal route.
        workspace.showTab(workspace.tabs().first());
        save("monitoring-tab");
        workspace.showHome();
        save("home");
        // Toggling and then waiting lets the new theme apply before the second pass captures.
        program.application->registry().find<core::ThemeController>().toggleTheme();
        QTest::qWait(500);
    }
    workspace.closeAllTabs();
    return 0;
}
