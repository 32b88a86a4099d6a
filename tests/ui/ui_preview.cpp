// Renders the shell's screens to PNG files in both themes, for looking at them without a
// display: ui_preview <output folder>.
#include "core/app/dialogs.h"
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "ui/app/assistant_overlay.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"
#include "ui/splash/splash_screen.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;

namespace {

// Builds a page that puts each styled control kind side by side: display and muted labels, a card
// with a form, filled, outlined, plain and danger buttons, and tabs holding a list and an empty
// state. The page is returned without a parent, so whoever calls the route factory holds it.
QWidget *gallery()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Wider margins at the sides (xxl) than at the top and bottom (xl).
    layout->setContentsMargins(
        ui::Spacing::xxl, ui::Spacing::xl, ui::Spacing::xxl, ui::Spacing::xl);
    layout->setSpacing(ui::Spacing::l);
    auto *title = new QLabel(QStringLiteral("Servers"), page);
    // A dynamic property that only styles matching on it can act on; nothing in this file reads it
    // back.
    title->setProperty("role", QStringLiteral("display"));
    auto *subtitle = new QLabel(QStringLiteral("Everything you administer, in one place."), page);
    subtitle->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(title);
    layout->addWidget(subtitle);

    auto *card = new QFrame(page);
    card->setProperty("card", true);
    auto *form = new QFormLayout(card);
    form->setContentsMargins(ui::Spacing::xl, ui::Spacing::l, ui::Spacing::xl, ui::Spacing::l);
    form->setSpacing(ui::Spacing::m);
    auto *name = new QLineEdit(QStringLiteral("web-01"), card);
    auto *host = new QLineEdit(card);
    host->setPlaceholderText(QStringLiteral("Host name or address"));
    // The host field stays empty and is flagged as an error, so the capture shows placeholder text
    // in the error look.
    host->setProperty("error", true);
    auto *auth = new QComboBox(card);
    auth->addItems({QStringLiteral("Password"), QStringLiteral("Private key")});
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Host"), host);
    form->addRow(QStringLiteral("Sign in with"), auth);
    form->addRow(QString(), new QCheckBox(QStringLiteral("Remember the password"), card));
    layout->addWidget(card);

    // This layout has no parent until addLayout below installs it, and only then are the buttons
    // added to it placed inside the page.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new ui::ActionButton(ui::MaterialIcon::add, QStringLiteral("Add server")));
    buttons->addWidget(new ui::ActionButton(
        ui::MaterialIcon::sync, QStringLiteral("Sync"), ui::ActionButton::Kind::outlined));
    auto *plain = new QPushButton(QStringLiteral("Cancel"));
    buttons->addWidget(plain);
    auto *danger = new QPushButton(QStringLiteral("Delete"));
    danger->setProperty("kind", QStringLiteral("danger"));
    buttons->addWidget(danger);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *tabs = new QTabWidget(page);
    auto *list = new QListWidget;
    list->addItems({QStringLiteral("web-01 — 10.0.0.4"),
                    QStringLiteral("db-01 — 10.0.0.7"),
                    QStringLiteral("cache — 10.0.0.9")});
    // Selecting the middle row shows the selection highlight with an unselected row above and
    // below it.
    list->setCurrentRow(1);
    tabs->addTab(list, QStringLiteral("Servers"));
    tabs->addTab(new ui::EmptyState(ui::MaterialIcon::history,
                                    QStringLiteral("No history"),
                                    QStringLiteral("Commands you run show up here.")),
                 QStringLiteral("History"));
    // Stretch factor 1 gives the tabs whatever height the rows above leave over.
    layout->addWidget(tabs, 1);
    return page;
}

// Home's screen ignores its route context and always shows the no-servers state with an add
// action.
QWidget *emptyHome(const ui::RouteContext &)
{
    auto *state = new ui::EmptyState(ui::MaterialIcon::dns,
                                     QStringLiteral("No servers yet"),
                                     QStringLiteral("Add your first server to open a terminal, "
                                                    "browse its files and watch its load."));
    state->setAction(ui::MaterialIcon::add, QStringLiteral("Add server"));
    return state;
}

// Runs the event loop for ms milliseconds, so transitions and layouts can finish before a grab.
void settle(int ms = 400)
{
    QTest::qWait(ms);
}

void save(QWidget &widget, const QString &dir, const QString &name)
{
    // The name gets ".png" appended, so "splash" plus a tag of "-1280-light" becomes
    // splash-1280-light.png in dir.
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // A failed write only logs a warning, and the run goes on with the next capture.
    if (!widget.grab().save(path))
        qWarning() << "Could not write" << path;
}

// Polls with QTest::qWaitFor until a QDialog child of the window is visible. It only sees dialogs
// parented under the window. If several are visible, the last one in findChildren order wins. It
// returns nullptr if none shows up before the wait times out.
QDialog *openDialog(QWidget &window)
{
    QDialog *found = nullptr;
    const bool opened = QTest::qWaitFor([&] {
        const auto dialogs = window.findChildren<QDialog *>();
        for (QDialog *dialog : dialogs) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return opened ? found : nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the images go to /tmp/shots. mkpath also creates any missing parent
    // folders, and its result is not checked.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(dir);
    ui::ThemeApplier theme(app);

    // Two themes times two sizes gives four passes. Each pass builds its own registry, routes and
    // window, so nothing carries over from one pass to the next, and each pass writes up to ten
    // images.
    for (const bool dark : {false, true}) {
        theme.apply(dark ? core::ThemeController::ThemeMode::dark
                         : core::ThemeController::ThemeMode::light);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
            // For example, width 400 in the dark pass gives "-400-dark".
            const QString tag = QStringLiteral("-%1").arg(size.width()) + suffix;
            core::ServiceRegistry registry;
            ui::AppRoutes routes;
            // The splash screen gets a callback that does nothing, and history gets no screen
            // here, so its capture shows whatever the route table already holds for it.
            routes.setScreen(core::routes::splash,
                             [](const ui::RouteContext &) { return new ui::SplashScreen([] {}); });
            routes.setScreen(core::routes::home, emptyHome);
            routes.setScreen(core::routes::settings,
                             [](const ui::RouteContext &) { return gallery(); });

            ui::MainWindow window(registry, routes);
            window.resize(size);
            window.show();
            // start comes after show, so the first screen is laid out in a window that is already
            // shown and sized.
            window.start();
            settle();
            save(window, dir, QStringLiteral("splash") + tag);

            window.router().offNamed(core::routes::home);
            settle();
            save(window, dir, QStringLiteral("home-empty") + tag);

            window.toaster().show(QStringLiteral("Success"),
                                  QStringLiteral("Server added successfully"));
            settle();
            save(window, dir, QStringLiteral("toast-top") + tag);
            core::Toast bottom{QStringLiteral("Error"),
                               QStringLiteral("Exception: Failed to connect: Connection refused by "
                                              "10.0.0.4 on port 22"),
                               core::Toast::Position::Bottom,
                               core::Toast::Role::Error};
            window.toaster().show(bottom);
            settle();
            save(window, dir, QStringLiteral("toast-bottom") + tag);
            // Dismissing the bottom toast keeps it from covering the captures that follow.
            window.toaster().dismiss();

            window.router().toNamed(core::routes::history);
            settle();
            save(window, dir, QStringLiteral("placeholder") + tag);

            window.router().toNamed(core::routes::settings);
            settle();
            save(window, dir, QStringLiteral("gallery") + tag);

            // confirm returns without waiting for an answer, which is why the open dialog is then
            // found by searching the window's children.
            auto confirm
                = window.dialogs().confirm(QStringLiteral("Delete server"),
                                           QStringLiteral("Delete web-01? This cannot be undone."),
                                           QStringLiteral("Delete"),
                                           QStringLiteral("Cancel"));
            // If no dialog appears, this capture is skipped and the run continues.
            if (QDialog *dialog = openDialog(window)) {
                settle(100);
                // Drawn inside the window, over the page.
                save(window, dir, QStringLiteral("dialog-confirm") + tag);
                // Rejecting hides the dialog, so the next openDialog call does not find it again.
                dialog->reject();
            }
            auto hostKey = window.dialogs().confirmHostKey(
                {QStringLiteral("203.0.113.7"),
                 2222,
                 QStringLiteral("ssh-ed25519"),
                 QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s")});
            // A short pause before polling for the host key dialog.
            settle(50);
            if (QDialog *dialog = openDialog(window)) {
                settle(100);
                save(window, dir, QStringLiteral("dialog-hostkey") + tag);
                dialog->reject();
            }
            // A pause after each rejected dialog, so the next one opens over a settled window.
            settle(100);
            auto creating = window.dialogs().askMasterPassword(
                {core::MasterPasswordRequest::Mode::create, QString()});
            settle(50);
            if (QDialog *dialog = openDialog(window)) {
                settle(100);
                // The master password dialogs are saved by grabbing the dialog itself rather than
                // the window, so these images show only the dialog.
                save(*dialog, dir, QStringLiteral("dialog-master-create") + tag);
                dialog->reject();
            }
            settle(100);
            auto unlocking = window.dialogs().askMasterPassword(
                {core::MasterPasswordRequest::Mode::unlock,
                 QStringLiteral("The master password is not correct. Try again.")});
            settle(50);
            if (QDialog *dialog = openDialog(window)) {
                settle(100);
                save(*dialog, dir, QStringLiteral("dialog-master-unlock") + tag);
                dialog->reject();
            }
            settle(100);
        }
    }
    // The exit code is 0 even when some images could not be written or some dialogs never
    // appeared.
    return 0;
}
