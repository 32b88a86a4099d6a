#include "app/application.h"
#include "support/test_main.h"
#include "support/without_keyring.h"

#include "core/account/auth_service.h"
#include "core/app/failure.h"
#include "core/app/route_names.h"
#include "core/assistant/ai_chat_controller.h"
#include "core/assistant/ai_service.h"
#include "core/history/history_controller.h"
#include "core/records/storage_service.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/shortcuts/shortcut_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "support/await_task.h"
#include "ui/app/main_window.h"
#include "ui/app/master_password_dialog.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/history/history_screen.h"
#include "ui/scripts/scripts_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_tile.h"
#include "ui/shortcuts/shortcuts_screen.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace corvane;
using corvane::test::awaitTask;
using corvane::test::withoutKeyring;

namespace {

// The settings page's tile with this title, whichever of the home screen's layouts it is in.
ui::SettingsTile *settingsTile(const QWidget &page, const QString &title)
{
    for (ui::SettingsTile *tile : page.findChildren<ui::SettingsTile *>()) {
        if (tile->title() == title)
            return tile;
    }
    return nullptr;
}

// Types the master password into the dialog the starting program shows and confirms it.
void answerMasterPassword(app::Application &application, const QString &password, bool creating)
{
    ui::MasterPasswordDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = application.window().findChild<ui::MasterPasswordDialog *>())
                                 && dialog->isVisible(),
                             20000);
    auto *confirm = dialog->findChild<QLineEdit *>(QStringLiteral("confirmPasswordField"));
    QCOMPARE(confirm != nullptr, creating);
    dialog->findChild<QLineEdit *>(QStringLiteral("masterPasswordField"))->setText(password);
    if (confirm)
        confirm->setText(password);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);
}

} // namespace

// Brings the whole program up offscreen, with its real window and the test keyring.
class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servicesAreRegisteredInOrder();
    void gateRoutes_data();
    void gateRoutes();
    void shortcutsAndHistoryOpenFromHome();
    void themeSwitchRestylesEveryOpenPage();
    void vaultFileWhereNoKeyringAnswers();
    void splashShowsWhileTheVaultWaits();
    void storeThatCannotBeKeptAsideIsReportedAndKept();
};

void TestStartup::servicesAreRegisteredInOrder()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    app::Application application(
        *qApp, core::AppConfig{}, {dir.filePath(QStringLiteral("data")), dir.path()});
    awaitTask(application.start());

    const std::vector<std::type_index> expected = {
        typeid(core::StorageService),
        typeid(core::EncryptionService),
        typeid(core::AiService),
        typeid(core::AuthService),
        typeid(core::AiChatController),
        typeid(core::SettingsController),
    };
    const auto &order = application.registry().registrationOrder();
    QVERIFY(order.size() >= expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(order[i] == expected[i], order[i].name());
    QCOMPARE(application.window().windowTitle(), QStringLiteral("Corvane"));
    QCOMPARE(application.window().router().currentRoute(), core::routes::splash);
}

void TestStartup::gateRoutes_data()
{
    QTest::addColumn<QString>("backendUrl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local mode goes home") << QString() << core::routes::home;
    QTest::newRow("backend without a token signs in")
        << QStringLiteral("http://127.0.0.1:9") << core::routes::login;
    // Refused: a token must never travel in the clear over a network.
    QTest::newRow("plain http off loopback works locally")
        << QStringLiteral("http://192.0.2.1:8080") << core::routes::home;
}

void TestStartup::gateRoutes()
{
    QFETCH(QString, backendUrl);
    QFETCH(QString, expected);
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");

    QTemporaryDir dir;
    core::AppConfig config;
    config.backendBaseUrl = QUrl(backendUrl);
    app::Application application(*qApp, config, {dir.filePath(QStringLiteral("data")), dir.path()});
    awaitTask(application.start());
    auto &router = application.window().router();
    // The splash screen waits two seconds before the gate runs.
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), expected, 10000);
    QCOMPARE(router.stack(), QStringList{expected}); // the splash page is gone
}

void TestStartup::shortcutsAndHistoryOpenFromHome()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    app::Application application(
        *qApp, core::AppConfig{}, {dir.filePath(QStringLiteral("data")), dir.path()});
    awaitTask(application.start());
    auto &router = application.window().router();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);
    // Registered from the start, for whatever else needs them, and built on first use.
    QVERIFY(application.registry().isRegistered<core::ShortcutController>());
    QVERIFY(application.registry().isRegistered<core::HistoryController>());

    // The home screen's Settings tab leads there.
    const std::pair<const char *, QString> links[] = {{"Shortcuts", core::routes::shortcuts},
                                                      {"Command History", core::routes::history},
                                                      {"Scripts", core::routes::scripts}};
    for (const auto &[title, route] : links) {
        ui::SettingsTile *tile = settingsTile(*router.currentPage(), QString::fromLatin1(title));
        QVERIFY2(tile, title);
        Q_EMIT tile->tapped();
        QCOMPARE(router.currentRoute(), route);
        QWidget *page = router.currentPage();
        if (route == core::routes::shortcuts)
            QVERIFY(qobject_cast<ui::ShortcutsScreen *>(page));
        else if (route == core::routes::scripts)
            QVERIFY(qobject_cast<ui::ScriptsScreen *>(page));
        else
            QVERIFY(qobject_cast<ui::HistoryScreen *>(page));
        page->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        QCOMPARE(router.currentRoute(), core::routes::home);
    }
}

// Dark mode switched on the settings page restyles every page on the stack at once, and the
// operating system's theme changing afterwards does not take it back.
void TestStartup::themeSwitchRestylesEveryOpenPage()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    app::Application application(
        *qApp, core::AppConfig{}, {dir.filePath(QStringLiteral("data")), dir.path()});
    awaitTask(application.start());
    auto &router = application.window().router();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);

    // Each page grabbed while it is on top, before and after the switch.
    QList<QImage> before;
    before << router.currentPage()->grab().toImage();
    router.toNamed(core::routes::settings);
    auto *settings = qobject_cast<ui::SettingsScreen *>(router.currentPage());
    QVERIFY(settings);
    before << settings->grab().toImage();
    router.toNamed(core::routes::shortcuts);
    before << router.currentPage()->grab().toImage();

    settings->darkModeSwitch()->click();
    QVERIFY(application.registry().find<core::SettingsController>().isDarkMode());
    // What the platform sends when the desktop's theme changes.
    for (QObject *receiver : QList<QObject *>{qApp, application.window().windowHandle()}) {
        QEvent themeChange(QEvent::ThemeChange);
        QCoreApplication::sendEvent(receiver, &themeChange);
    }
    QCoreApplication::processEvents();

    for (qsizetype i = before.size() - 1; i >= 0; --i) {
        QWidget *page = router.currentPage();
        QVERIFY2(ui::ThemeColors::of(*page).dark, qPrintable(router.currentRoute()));
        QVERIFY2(page->grab().toImage() != before[i], qPrintable(router.currentRoute()));
        if (i > 0)
            router.closePage();
    }
    QCOMPARE(router.currentRoute(), core::routes::home);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFF1E1E1E));
}

// Without a keyring the program keeps secrets in its vault file: the master password is chosen
// on the first start and asked for on the next.
void TestStartup::vaultFileWhereNoKeyringAnswers()
{
    if (!withoutKeyring())
        QSKIP("runs in its own process without a keyring");
    QTemporaryDir dir;
    const app::AppPaths paths{dir.filePath(QStringLiteral("data")), dir.path()};
    const QString master = QStringLiteral("tangerine-42");
    {
        app::Application application(*qApp, core::AppConfig{}, paths);
        auto starting = application.start();
        answerMasterPassword(application, master, /*creating=*/true);
        if (QTest::currentTestFailed())
            return;
        awaitTask(std::move(starting));
        auto &vault = application.registry().find<core::EncryptionService>();
        awaitTask(vault.storeCredentials(QStringLiteral("password_1"), QStringLiteral("s3cret")));
    }
    QVERIFY(QFile::exists(paths.dataDir + QStringLiteral("/vault.bin")));

    app::Application application(*qApp, core::AppConfig{}, paths);
    auto starting = application.start();
    answerMasterPassword(application, master, /*creating=*/false);
    if (QTest::currentTestFailed())
        return;
    awaitTask(std::move(starting));
    auto &vault = application.registry().find<core::EncryptionService>();
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("password_1"))),
             std::optional<QString>(QStringLiteral("s3cret")));
}

// The splash is on screen before anything slow of the start runs; when its time is up while the
// start still waits for the master password, the gate runs once the services are there.
void TestStartup::splashShowsWhileTheVaultWaits()
{
    if (!withoutKeyring())
        QSKIP("runs in its own process without a keyring");
    QTemporaryDir dir;
    app::Application application(
        *qApp, core::AppConfig{}, {dir.filePath(QStringLiteral("data")), dir.path()});
    auto starting = application.start();
    auto &router = application.window().router();
    QTRY_VERIFY_WITH_TIMEOUT(application.window().findChild<ui::MasterPasswordDialog *>(), 20000);
    QVERIFY(application.window().isVisible());
    QCOMPARE(router.currentRoute(), core::routes::splash);
    auto *delay = router.currentPage()->findChild<QTimer *>(QStringLiteral("splashDelay"));
    QVERIFY(delay);
    delay->setInterval(0);
    QTest::qWait(50);
    QCOMPARE(router.currentRoute(), core::routes::splash);

    answerMasterPassword(application, QStringLiteral("tangerine-42"), /*creating=*/true);
    if (QTest::currentTestFailed())
        return;
    awaitTask(std::move(starting));
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);
}

// A store that cannot be read nor moved aside: the program starts, says so, and never writes
// over the file the user is told about.
void TestStartup::storeThatCannotBeKeptAsideIsReportedAndKept()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const QString storePath = data + QStringLiteral("/store.json");
    const QByteArray broken("{\"servers\": [");
    {
        QFile store(storePath);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(broken);
    }
    // Every name the file could be kept aside under in the next minutes is taken.
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = -5; second < 180; ++second)
        QVERIFY(QDir().mkpath(storePath + QStringLiteral(".unreadable-")
                              + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"))
                              + QStringLiteral("/taken")));

    app::Application application(*qApp, core::AppConfig{}, {data, dir.path()});
    auto starting = application.start();
    QSignalSpy toasts(&application.window().toaster(), &ui::StatusToaster::shown);
    awaitTask(std::move(starting));
    QCOMPARE(application.window().router().currentRoute(), core::routes::splash);
    QStringList messages;
    for (const QList<QVariant> &toast : std::as_const(toasts))
        messages << toast.at(1).toString();
    QVERIFY2(messages.join('\n').contains(QStringLiteral("nor kept aside")),
             qPrintable(messages.join('\n')));

    auto &storage = application.registry().find<core::StorageService>();
    QVERIFY_THROWS_EXCEPTION(core::Failure,
                             awaitTask(storage.savePreference(QStringLiteral("darkMode"), true)));
    QFile store(storePath);
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), broken);
}

CORVANE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
