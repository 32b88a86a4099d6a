// Renders the shortcuts and history screens and their dialogs to PNG files at the layout
// breakpoint, on a phone-like width and in both themes, for looking at them without a display:
// shortcuts_preview <output folder>.
#include "core/history/history_controller.h"
#include "shortcut_screens_fixture.h"
#include "ui/history/command_card.h"
#include "ui/history/history_screen.h"
#include "ui/shortcuts/add_shortcut_screen.h"
#include "ui/shortcuts/command_result_dialog.h"
#include "ui/shortcuts/running_dialog.h"
#include "ui/shortcuts/shortcut_search_dialog.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

using namespace corvane;
using namespace corvane::test;

namespace {

// Output folder for every screenshot, set once in main from the first argument or a default path
// under /tmp.
QString folder;

// Waits 150 ms so queued layout and paint events run before the grab. The file is written as name
// + ".png" inside folder. A write that fails only logs a warning, so the rest of the run still
// goes ahead.
void save(QWidget &window, const QString &name)
{
    QTest::qWait(150);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        qWarning() << "Could not write" << path;
}

// Rejects every visible QDialog below the window and leaves hidden ones alone. The 20 ms wait lets
// the closes be processed, so the next screenshot shows only what is opened after it.
void closeDialogs(QWidget &window)
{
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    QTest::qWait(20);
}

// Stores two servers and five shortcuts in four categories, with two of them under Nginx. One of
// the shortcuts has a long name and a multi-line command.
void fill(ShortcutScreens &f)
{
    f.addServer(QStringLiteral("s1"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    f.addServer(QStringLiteral("s2"), QStringLiteral("Database"), QStringLiteral("db.example.com"));
    f.addStored(QStringLiteral("Restart nginx"),
                QStringLiteral("Nginx"),
                QStringLiteral("sudo nginx -t && sudo systemctl restart nginx"));
    f.addStored(QStringLiteral("Running containers"),
                QStringLiteral("Docker"),
                QStringLiteral("docker ps --format 'table {{.Names}}\\t{{.Status}}'"));
    f.addStored(QStringLiteral("Test configuration"),
                QStringLiteral("Nginx"),
                QStringLiteral("sudo nginx -t"));
    f.addStored(QStringLiteral("Pull and rebuild the whole application stack from the main branch"),
                QStringLiteral("Git"),
                QStringLiteral("cd /srv/app &&\ngit pull --ff-only &&\nnpm ci && npm run build"));
    f.addStored(QStringLiteral("Disk usage"), QStringLiteral("System"), QStringLiteral("df -h"));
}

// Builds a result by hand, with exitStatus derived from success: 0 when it succeeded and 1
// otherwise. cancelled keeps its default value.
core::ShortcutController::CommandResult result(bool success, const QString &output, bool cut)
{
    core::ShortcutController::CommandResult r;
    r.success = success;
    r.output = output;
    r.exitStatus = success ? 0 : 1;
    r.truncated = cut;
    return r;
}

// The empty-state shot uses its own fixture inside an inner block, so that fixture is destroyed
// before the filled one is made. Every later shot that opens a dialog is followed by closeDialogs,
// so each image shows one dialog at a time.
void renderShortcuts(const QString &prefix, int width)
{
    {
        ShortcutScreens f;
        f.open(width);
        save(*f.window, prefix + QStringLiteral("empty"));
    }
    ShortcutScreens f;
    fill(f);
    ui::ShortcutsScreen &screen = f.open(width);
    // A copy of the first shortcut in the controller's order, taken before any dialog opens. Its
    // name titles the running and result dialogs.
    const core::ShortcutModel first = f.controller->shortcuts().first();
    save(*f.window, prefix + QStringLiteral("list"));
    screen.openOptions(first);
    save(*f.window, prefix + QStringLiteral("options"));
    closeDialogs(*f.window);
    // Servers are stored, so running the shortcut opens the server chooser rather than the
    // no-servers prompt.
    screen.run(first);
    save(*f.window, prefix + QStringLiteral("chooser"));
    closeDialogs(*f.window);
    {
        // The running dialog lives in this block and is closed by finish(), not by closeDialogs,
        // before it is destroyed.
        ui::RunningDialog running(screen, first.name);
        running.present();
        save(*f.window, prefix + QStringLiteral("running"));
        running.finish();
    }
    // Passed to each result dialog so that it matches the screen's layout at this width.
    const bool desktop = screen.isDesktop();
    {
        // Forty numbered lines, "... successful (0)" through "(39)". Together with truncated set
        // to true they give a long output and the cut note.
        QString lines;
        for (int i = 0; i < 40; ++i)
            lines += QStringLiteral("nginx: configuration file /etc/nginx/nginx.conf test is "
                                    "successful (%1)\n")
                         .arg(i);
        // Each result dialog is a local in its own block and is destroyed at the block's end. That
        // is why these three need no closeDialogs.
        ui::CommandResultDialog dialog(
            screen, first.name, result(true, lines, true), desktop, f.clipboard, f.toaster);
        dialog.present();
        save(*f.window, prefix + QStringLiteral("result-success"));
    }
    {
        ui::CommandResultDialog dialog(screen,
                                       first.name,
                                       result(false,
                                              QStringLiteral("Job for nginx.service failed because "
                                                             "the control process exited with "
                                                             "error code.\n"),
                                              false),
                                       desktop,
                                       f.clipboard,
                                       f.toaster);
        dialog.present();
        save(*f.window, prefix + QStringLiteral("result-failure"));
    }
    {
        // Success with empty output shows the "completed successfully" line in place of an output
        // view.
        ui::CommandResultDialog dialog(
            screen, first.name, result(true, {}, false), desktop, f.clipboard, f.toaster);
        dialog.present();
        save(*f.window, prefix + QStringLiteral("result-empty"));
    }
    // The same search dialog stays open for both queries. The second query matches nothing, which
    // shows the not-found state. The dialog is closed only afterwards.
    screen.openSearch();
    f.shown<ui::ShortcutSearchDialog>()->field()->setText(QStringLiteral("nginx"));
    save(*f.window, prefix + QStringLiteral("search"));
    f.shown<ui::ShortcutSearchDialog>()->field()->setText(QStringLiteral("nothing like it"));
    save(*f.window, prefix + QStringLiteral("search-nothing"));
    closeDialogs(*f.window);
    screen.openAdd();
    save(*f.window, prefix + QStringLiteral("add"));
    closeDialogs(*f.window);
    // The fourth shortcut in the controller's order.
    screen.openEdit(f.controller->shortcuts().at(3));
    save(*f.window, prefix + QStringLiteral("edit"));
    closeDialogs(*f.window);
    screen.askDelete(first);
    save(*f.window, prefix + QStringLiteral("delete"));
    closeDialogs(*f.window);
    screen.openExport();
    save(*f.window, prefix + QStringLiteral("export"));
    closeDialogs(*f.window);
    screen.openImport();
    save(*f.window, prefix + QStringLiteral("import"));
    closeDialogs(*f.window);
}

// Saves four history records, each 37 minutes later than the one before on the fixture clock. The
// clock then moves on 5 more minutes, so the newest record is 5 minutes old when the screen opens.
// Durations are 1234567 µs × (i+1), which gives about 1.23 s, 2.47 s, 3.70 s and 4.94 s. The
// output repeats its line i+1 times.
void renderHistory(const QString &prefix, int width)
{
    ShortcutScreens f;
    fill(f);
    const QStringList commands{QStringLiteral("sudo systemctl restart nginx"),
                               QStringLiteral("docker ps"),
                               QStringLiteral("df -h"),
                               QStringLiteral("cat /var/log/nginx/error.log | tail -n 50")};
    // Picked by i % 3, which gives s1, s2, gone, s1. No server is stored under "gone".
    const QStringList serverIds{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("gone")};
    for (int i = 0; i < commands.size(); ++i) {
        f.clock->advance(37 * 60 * 1000);
        // The fifth argument is 1 for the first record and 0 for the other three.
        const auto record
            = core::CommandModel::create(commands[i],
                                         std::chrono::microseconds(1234567 * (i + 1)),
                                         QStringLiteral("output line\n").repeated(i + 1),
                                         serverIds[i % serverIds.size()],
                                         i == 0 ? 1 : 0,
                                         *f.clock);
        // Each save is awaited before the clock moves on again.
        awaitTask(f.storage->saveCommand(record));
    }
    f.clock->advance(5 * 60 * 1000);
    // Built only after all records are saved, so that onInit reads all four.
    core::HistoryController history(f.toaster, f.clipboard, *f.storage);
    history.onInit();
    // The history screen is hosted in its own window, which is width wide and 800 high. Zero
    // margins let the screen fill it. The shots grab this window, not f.window.
    QWidget window;
    window.resize(width, 800);
    auto *screen = new ui::HistoryScreen(history, *f.servers, f.navigator, f.clock, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    window.show();
    save(window, prefix + QStringLiteral("history"));
    screen->openDetails(screen->cards().first()->record());
    save(window, prefix + QStringLiteral("history-details"));
    closeDialogs(window);
    screen->askClear();
    save(window, prefix + QStringLiteral("history-clear"));
    closeDialogs(window);
    // A query that matches nothing, which gives the empty history shot.
    history.setSearchQuery(QStringLiteral("no such thing"));
    save(window, prefix + QStringLiteral("history-empty"));
}

void renderAll(const QString &theme)
{
    // 390 stands for a phone width. 799 and 800 sit on either side of the desktop breakpoint. A
    // prefix looks like "light-390-", so files are named e.g. "light-390-list.png".
    for (const int width : {390, 799, 800}) {
        const QString prefix = theme + QLatin1Char('-') + QString::number(width) + QLatin1Char('-');
        renderShortcuts(prefix, width);
        renderHistory(prefix, width);
    }
}

} // namespace

// Each theme is applied before its renderAll pass, so every file from that pass is drawn in it.
// The exit code is always 0, even when writes fail.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/shortcuts");
    // mkpath creates any missing parent folders as well.
    QDir().mkpath(folder);
    ui::ThemeApplier theme(app);
    theme.apply(core::ThemeController::ThemeMode::light);
    renderAll(QStringLiteral("light"));
    theme.apply(core::ThemeController::ThemeMode::dark);
    renderAll(QStringLiteral("dark"));
    return 0;
}
