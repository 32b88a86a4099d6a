// Renders the settings screen and its dialogs to PNG files on a phone-like width, a laptop
// width and a wide window, in both themes: settings_preview <output folder>.
#include "settings_screen_fixture.h"
#include "ui/settings/about_dialog.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

QString folder;

void save(QWidget &window, const QString &name)
{
    QTest::qWait(150);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        qWarning() << "Could not write" << path;
}

void closeDialogs(QWidget &window)
{
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    QTest::qWait(20);
}

void render(const QString &prefix, int width, bool dark)
{
    // The secrets in the keyring, as most installations keep them: every tile is shown.
    SettingsScreenFixture f(true, core::SecureStoreChooser::Choice::keychain);
    ui::SettingsScreen &screen = *f.screen;
    screen.resize(width, 900);
    screen.show();
    // Switched while shown, as a user would.
    if (dark)
        f.settings->setDarkMode(true);
    save(screen, prefix + QStringLiteral("settings"));
    screen.openPinDialog();
    if (auto *pin = screen.findChild<QLineEdit *>(QStringLiteral("pinField")))
        pin->setText(QStringLiteral("1234"));
    save(screen, prefix + QStringLiteral("pin"));
    closeDialogs(screen);
    screen.openBackupDialog();
    save(screen, prefix + QStringLiteral("backup"));
    closeDialogs(screen);
    screen.askClearAll();
    save(screen, prefix + QStringLiteral("clear"));
    closeDialogs(screen);
    if (width == 800) {
        ui::AboutDialog about(nullptr);
        about.show();
        save(about, prefix + QStringLiteral("about"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/settings");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        for (const int width : {390, 800, 1280}) {
            const QString prefix = QString::fromLatin1(dark ? "dark-" : "light-")
                                   + QString::number(width) + QLatin1Char('-');
            render(prefix, width, dark);
        }
    }
    return 0;
}
