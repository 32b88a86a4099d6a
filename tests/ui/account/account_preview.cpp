// Renders the sign-in screen and the profile page to PNG files in both themes and at both
// layouts, for looking at them without a display: account_preview <output folder>.
#include "account_screens_fixture.h"

#include "core/settings/theme_controller.h"
#include "ui/account/login_screen.h"
#include "ui/account/profile_page.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace corvane;
using json = nlohmann::ordered_json;

namespace {

// Processes events for 200 ms so layout and painting settle, then grabs the widget into
// <dir>/<name>.png; a failed write only warns, so one bad file does not stop the run.
void save(QWidget &widget, const QString &dir, const QString &name)
{
    QTest::qWait(200);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path))
        qWarning() << "Could not write" << path;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the shots go to /tmp/shots, which is created along with any missing
    // parent folders.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(dir);
    ui::ThemeApplier theme(app);
    const json user{{"id", 42},
                    {"firstName", "Zoz"},
                    {"lastName", "Dozorovu"},
                    {"email", "zoz@example.com"},
                    {"phone", nullptr},
                    {"role", "USER"},
                    {"avatarUrl", nullptr}};

    for (const bool dark : {false, true}) {
        theme.apply(dark ? core::ThemeController::ThemeMode::dark
                         : core::ThemeController::ThemeMode::light);
        const QString tag = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const int width : {1200, 800, 420}) {
            // A fresh fixture for each shot gives every screen its own store, fake backend and
            // controller, so one shot's sign-in attempt cannot show up in the next.
            test::AccountScreens fixture;
            ui::LoginScreen screen(*fixture.controller);
            screen.resize(width, 780);
            screen.show();
            save(screen, dir, QStringLiteral("login-%1").arg(width) + tag);
            if (width == 800) {
                // The error box, from a sign-in whose callback port is taken.
                QTcpServer squatter;
                // The click then fails at once; if no error appears within qWaitFor's default five
                // seconds, the shot is still saved, with a warning.
                squatter.listen(QHostAddress::LocalHost, fixture.settings.redirectPort);
                screen.findChild<QPushButton *>(QStringLiteral("signInButton"))->click();
                if (!QTest::qWaitFor(
                        [&] { return fixture.controller->errorMessage().has_value(); }))
                    qWarning() << "The sign-in error did not show";
                save(screen, dir, QStringLiteral("login-error") + tag);
            }
        }
        // 799 and 800 sit on either side of the profile page's switch from stacked to side by
        // side.
        for (const int width : {1100, 800, 799, 420}) {
            test::AccountScreens fixture;
            ui::ProfilePage page(fixture.profile(user), fixture.avatars);
            page.resize(width, 720);
            page.show();
            save(page, dir, QStringLiteral("profile-%1").arg(width) + tag);
        }
    }
    // There is no exec(): every event was already processed by the waits above.
    return 0;
}
