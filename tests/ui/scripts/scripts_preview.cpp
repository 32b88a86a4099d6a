// Renders the scripts pages and their dialogs to PNG files on a phone-like width, a middle one
// and a wide one, in both themes, for looking at them without a display:
// scripts_preview <output folder>.
#include "core/scripts/deploy_script.h"
#include "script_screens_fixture.h"
#include "ui/scripts/add_script_screen.h"
#include "ui/scripts/script_card.h"
#include "ui/scripts/script_preview_dialog.h"
#include "ui/scripts/script_progress_dialog.h"
#include "ui/scripts/script_uploaded_dialog.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/server_chooser.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

using namespace corvane;
using namespace corvane::test;

namespace {

// Output folder, set in main before any rendering.
QString folder;

// The 150 ms wait lets layout, painting and animations settle before the grab. A failed write only
// logs a warning.
void save(QWidget &window, const QString &name)
{
    QTest::qWait(150);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        qWarning() << "Could not write" << path;
}

// Rejects every visible dialog under the window, then waits briefly so they are gone before the
// next grab.
void closeDialogs(QWidget &window)
{
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    QTest::qWait(20);
}

// The empty list uses its own fixture in a nested scope, so it is torn down before the filled
// fixture is built.
void render(const QString &prefix, int width)
{
    {
        ScriptScreens f;
        f.open(width);
        save(*f.window, prefix + QStringLiteral("empty"));
    }
    ScriptScreens f;
    // Two servers, so the chooser has entries to show.
    f.addServer(
        QStringLiteral("1700000000101"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    f.addServer(QStringLiteral("1700000000102"),
                QStringLiteral("Database"),
                QStringLiteral("db.example.com"));
    // Three scripts: a PM2 Node.js one, a Spring Boot one with a token and a long build command,
    // and one whose long name tests wrapping.
    f.addStored(QStringLiteral("Shop"), QStringLiteral("nodejs"), true);
    core::ScriptTemplateModel spring
        = f.addStored(QStringLiteral("Billing API"), QStringLiteral("springboot"));
    // The token and build command are changed on the returned copy and written back with
    // updateScript.
    spring.githubToken = QStringLiteral("ghp_0123456789abcdef");
    spring.buildCommand = QStringLiteral(
        "mvn clean package -DskipTests && cp target/billing-1.4.2.jar target/app.jar");
    awaitTask(f.controller->updateScript(spring));
    f.addStored(QStringLiteral("Marketing site with a rather long name for a template"),
                QStringLiteral("react"));
    ui::ScriptsScreen &screen = f.open(width);
    save(*f.window, prefix + QStringLiteral("list"));
    // Given insertion order, the second card is the Spring Boot script.
    screen.cards()[1]->setExpanded(true);
    save(*f.window, prefix + QStringLiteral("list-expanded"));

    screen.openAdd();
    save(*f.window, prefix + QStringLiteral("add"));
    auto *form = f.shown<ui::AddScriptScreen>();
    form->pm2Switch()->click();
    QComboBox *types = form->serverTypeField();
    types->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here to run the form's reaction to a pick.
    Q_EMIT types->activated(1);
    // Tall enough to show every section of the form.
    f.window->resize(width, 1500);
    save(*f.window, prefix + QStringLiteral("add-spring-pm2"));
    // Back to the usual height after the tall shot.
    f.window->resize(width, 800);
    closeDialogs(*f.window);
    screen.openEdit(f.controller->scripts().first());
    save(*f.window, prefix + QStringLiteral("edit"));
    closeDialogs(*f.window);

    {
        // Each dialog is built straight over the window in its own scope and closed before it is
        // destroyed. The preview gets the masked script, so the token does not show in the image.
        ui::ScriptPreviewDialog preview(*f.window,
                                        core::deployscript::generateMaskedBashScript(spring));
        preview.present();
        save(*f.window, prefix + QStringLiteral("preview"));
        preview.reject();
    }
    {
        // The chooser lists every stored server, drawn with the screen's chooser look.
        ui::ServerChooser chooser(
            *f.window, f.servers->servers(), ui::ScriptsScreen::chooserLook());
        chooser.present();
        save(*f.window, prefix + QStringLiteral("chooser"));
        chooser.reject();
    }
    {
        ui::ScriptProgressDialog progress(*f.window,
                                          QStringLiteral("Uploading script to server..."));
        progress.present();
        save(*f.window, prefix + QStringLiteral("progress"));
        progress.finish();
    }
    {
        // The uploaded dialog takes the run command, the remote path and a server name.
        const QString path = core::deployscript::remotePath(spring.name);
        ui::ScriptUploadedDialog uploaded(
            *f.window, {core::deployscript::runCommand(path), path, QStringLiteral("web-01")});
        uploaded.present();
        save(*f.window, prefix + QStringLiteral("uploaded"));
        uploaded.reject();
    }
}

// Widths 390, 800 and 1280 give prefixes such as light-390-.
void renderAll(const QString &theme)
{
    for (const int width : {390, 800, 1280}) {
        const QString prefix = theme + QLatin1Char('-') + QString::number(width) + QLatin1Char('-');
        render(prefix, width);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument, images go to a fixed folder under /tmp, which mkpath creates along with
    // any missing parents.
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/scripts");
    QDir().mkpath(folder);
    // The theme is applied to the whole application before each pass, light first and then dark.
    ui::ThemeApplier theme(app);
    theme.apply(core::ThemeController::ThemeMode::light);
    renderAll(QStringLiteral("light"));
    theme.apply(core::ThemeController::ThemeMode::dark);
    renderAll(QStringLiteral("dark"));
    // Returns 0 even when some images could not be written.
    return 0;
}
