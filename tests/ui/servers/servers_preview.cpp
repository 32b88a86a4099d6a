// Renders the server screens to PNG files at the layout breakpoints and in both themes, for
// looking at them without a display: servers_preview <output folder> [home|import|form].
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"
#include "ui/home/home_narrow_view.h"
#include "ui/home/home_screen.h"
#include "ui/home/home_sidebar.h"
#include "ui/home/page_nav.h"
#include "ui/servers/add_server_screen.h"
#include "ui/servers/server_card.h"
#include "ui/servers/server_list.h"
#include "ui/servers/ssh_import_dialog.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/glyph_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {

QString folder;

void settle(int ms = 350)
{
    QTest::qWait(ms);
}

void save(QWidget &widget, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path))
        qWarning() << "Could not write" << path;
}

core::ServerModel
server(const char *id, const char *name, const char *host, int port, const char *user)
{
    core::ServerModel s = core::ServerModel::create(
        QString::fromLatin1(name), QString::fromLatin1(host), port, QString::fromLatin1(user));
    s.id = QString::fromLatin1(id);
    s.password = QStringLiteral("scrambled");
    return s;
}

struct App
{
    explicit App(bool withServers)
    {
        store = test::awaitTask(
            core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        storage = std::make_unique<core::StorageService>(*store, dir.path());
        vault = std::make_unique<core::EncryptionService>(secrets, QStringLiteral("preview key"));
        if (withServers) {
            test::awaitTask(storage->saveServer(
                server("1", "Production API", "api.example.com", 22, "deploy")));
            test::awaitTask(
                storage->saveServer(server("2", "Database Primary", "10.0.4.12", 2222, "root")));
            test::awaitTask(storage->saveServer(
                server("3",
                       "Staging web server with a very long descriptive name for testing",
                       "staging.internal.example.org",
                       22,
                       "admin")));
            test::awaitTask(
                storage->saveServer(server("4", "Build runner", "192.168.1.40", 22, "ci")));
        }
        window = std::make_unique<ui::MainWindow>(registry, ui::AppRoutes());
        auto &routes = window->router().routes();
        controller = std::make_unique<core::ServerController>(
            *storage,
            *vault,
            window->router(),
            window->toaster(),
            window->dialogs(),
            [this](core::Dialogs &dialogs) {
                core::SshSettings settings;
                settings.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
                return std::make_unique<core::SSHService>(dialogs, settings);
            });
        controller->loadServers();
        routes.setScreen(core::routes::home, [this](const ui::RouteContext &context) {
            return new ui::HomeScreen(*controller, context.navigator);
        });
        routes.setScreen(core::routes::addServer, [this](const ui::RouteContext &context) {
            return new ui::AddServerScreen(
                *controller, *vault, context.navigator, context.toaster, context.argument);
        });
    }

    ~App() { window.reset(); }

    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    std::unique_ptr<core::StorageService> storage;
    test::MemorySecureStore secrets;
    std::unique_ptr<core::EncryptionService> vault;
    core::ServiceRegistry registry;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<core::ServerController> controller;
};

QDialog *openDialog(QWidget &window)
{
    QDialog *found = nullptr;
    const bool opened = QTest::qWaitFor([&] {
        for (QDialog *dialog : window.findChildren<QDialog *>()) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return opened ? found : nullptr;
}

// The window at this size, on the home page.
void showHome(App &app, int width, int height)
{
    app.window->resize(width, height);
    app.window->show();
    app.window->start(core::routes::home);
}

void homeShots(const QString &theme)
{
    for (const int width : {1440, 1201, 1200, 901, 900, 400}) {
        App app(true);
        showHome(app, width, width > 900 ? 860 : 820);
        settle();
        save(*app.window, QStringLiteral("home-%1-%2").arg(width).arg(theme));
    }
    {
        App app(false);
        for (const int width : {1280, 400}) {
            showHome(app, width, 800);
            settle();
            save(*app.window, QStringLiteral("home-empty-%1-%2").arg(width).arg(theme));
        }
    }
    {
        App app(true);
        showHome(app, 1280, 800);
        settle();
        auto *home = qobject_cast<ui::HomeScreen *>(app.window->router().currentPage());
        app.controller->selectServer(QStringLiteral("2"));
        auto *search = app.window->findChild<QLineEdit *>(QStringLiteral("searchField"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("DATA"));
        settle();
        save(*app.window, QStringLiteral("home-search-1280-%1").arg(theme));
        search->setText(QStringLiteral("nothing like this"));
        settle();
        save(*app.window, QStringLiteral("home-nomatch-1280-%1").arg(theme));
        search->clear();

        ui::ServerList *list = home->sidebar()->list();
        list->openMenu(list->model()->index(1, 0));
        settle(150);
        for (QWidget *popup : QApplication::topLevelWidgets()) {
            if (popup->isVisible() && popup->objectName() == QStringLiteral("serverCardMenu"))
                save(*popup, QStringLiteral("card-menu-%1").arg(theme));
        }
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();

        // The pointer over the second card's "more" button, the keys on the third card.
        const QModelIndex second = list->model()->index(1, 0);
        QTest::mouseMove(list->viewport(), list->moreButtonRect(second).center());
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(2, 0));
        settle(150);
        save(*home->sidebar(), QStringLiteral("sidebar-hover-focus-%1").arg(theme));
        home->setPage(ui::PageNav::settings);
        settle();
        save(*app.window, QStringLiteral("home-settings-1280-%1").arg(theme));
        home->setPage(ui::PageNav::profile);
        settle();
        save(*app.window, QStringLiteral("home-profile-1280-%1").arg(theme));
    }
    {
        App app(true);
        showHome(app, 400, 820);
        settle();
        auto *home = qobject_cast<ui::HomeScreen *>(app.window->router().currentPage());
        ui::ServerList *list = home->narrowView()->list();
        const QModelIndex first = list->model()->index(0, 0);
        QTest::mouseClick(list->viewport(),
                          Qt::LeftButton,
                          {},
                          ui::ServerCard::iconRect(list->cardBounds(first)).center());
        settle();
        save(*app.window, QStringLiteral("home-sheet-400-%1").arg(theme));
        QTest::keyClick(app.window->focusWidget(), Qt::Key_Escape);
        home->setPage(ui::PageNav::profile);
        settle();
        save(*app.window, QStringLiteral("home-profile-400-%1").arg(theme));

        home->setPage(ui::PageNav::dashboard);
        list->openMenu(first);
        settle(100);
        if (QWidget *popup = QApplication::activePopupWidget()) {
            auto *remove = popup->findChild<QWidget *>(QStringLiteral("deleteItem"));
            QTest::mouseClick(remove, Qt::LeftButton);
        }
        if (QDialog *dialog = openDialog(*app.window)) {
            settle(150);
            save(*app.window, QStringLiteral("delete-dialog-400-%1").arg(theme));
            save(*dialog, QStringLiteral("delete-dialog-%1").arg(theme));
            dialog->reject();
        }
    }
}

// A config with a host of each kind the import dialog shows.
void writeImportConfig(const QTemporaryDir &home)
{
    QDir().mkpath(home.filePath(QStringLiteral(".ssh")));
    const auto write = [&home](const char *name, const char *text) {
        QFile file(home.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    };
    write(".ssh/config",
          "Host api\n  HostName api.example.com\n  User deploy\n  IdentityFile ~/.ssh/id_api\n"
          "Host bastion\n  HostName bastion.example.com\n  Port 2200\n"
          "Host inner\n  HostName 10.1.0.7\n  ProxyJump bastion\n"
          "Host db-primary\n  HostName 10.0.4.12\n  Port 2222\n  User root\n"
          "Host legacy\n  HostName legacy.internal.example.org\n  IdentityFile ~/.ssh/%C\n"
          "  Port twenty-two\n"
          "Host vault\n  HostName vault.example.com\n  IdentityFile ~/.ssh/id_vault\n"
          "Match host *.corp\n  User corp\n"
          "Host *\n  User admin\n");
    write(".ssh/id_api",
          "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ==\n"
          "-----END OPENSSH PRIVATE KEY-----\n");
    write(".ssh/id_vault",
          "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n\nMIIE\n"
          "-----END RSA PRIVATE KEY-----\n");
}

void importShots(const QString &theme)
{
    QTemporaryDir home;
    writeImportConfig(home);
    for (const int width : {1280, 400}) {
        for (const bool withConfig : {true, false}) {
            App app(true);
            showHome(app, width, 860);
            settle();
            auto *screen = qobject_cast<ui::HomeScreen *>(app.window->router().currentPage());
            core::SshConfigReader::Options options;
            options.homeDir = home.path();
            options.sshDir = home.filePath(QStringLiteral(".ssh"));
            options.configPath = withConfig ? home.filePath(QStringLiteral(".ssh/config"))
                                            : home.filePath(QStringLiteral(".ssh/absent"));
            options.localUser = QStringLiteral("me");
            screen->setSshConfigOptions(options);
            screen->importFromSshConfig();
            if (!QTest::qWaitFor([screen] { return screen->importDialog() != nullptr; })) {
                qWarning("The import dialog did not open");
                continue;
            }
            ui::SshImportDialog *dialog = screen->importDialog();
            // The first host that can be picked, and the one whose key needs a passphrase.
            for (QCheckBox *box : dialog->checkBoxes()) {
                if (box->isEnabled()) {
                    box->setChecked(true);
                    break;
                }
            }
            if (!dialog->checkBoxes().isEmpty())
                dialog->checkBoxes().last()->setChecked(true);
            settle(200);
            const QString kind
                = withConfig ? QStringLiteral("import") : QStringLiteral("import-none");
            save(*app.window, QStringLiteral("%1-%2-%3").arg(kind).arg(width).arg(theme));
            save(*dialog, QStringLiteral("%1-dialog-%2-%3").arg(kind).arg(width).arg(theme));
            // The end of the list, where the skipped lines are.
            if (auto *list = dialog->findChild<QScrollArea *>(QStringLiteral("importList"))) {
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                settle(100);
                save(*dialog, QStringLiteral("%1-notes-%2-%3").arg(kind).arg(width).arg(theme));
            }
            dialog->reject();
            settle(100);
        }
    }
}

void formShots(const QString &theme)
{
    for (const int width : {1280, 801, 800, 520, 400}) {
        App app(true);
        showHome(app, width, 860);
        app.window->router().toNamed(core::routes::addServer);
        settle();
        save(*app.window, QStringLiteral("form-add-%1-%2").arg(width).arg(theme));
    }
    App app(true);
    showHome(app, 1280, 900);
    app.window->router().toNamed(core::routes::addServer, QStringLiteral("1"));
    settle();
    save(*app.window, QStringLiteral("form-edit-1280-%1").arg(theme));
    auto *form = qobject_cast<ui::AddServerScreen *>(app.window->router().currentPage());
    auto *port = form->findChild<QLineEdit *>(QStringLiteral("portField"));
    port->setText(QStringLiteral("22a"));
    form->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    settle();
    save(*app.window, QStringLiteral("form-port-error-1280-%1").arg(theme));
    app.window->toaster().dismiss();
    // A listener that never says a word keeps the connection test, and the form, busy.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    port->setText(QString::number(silent.serverPort()));
    form->findChild<QAbstractButton *>(QStringLiteral("keySwitch"))->click();
    settle();
    save(*app.window, QStringLiteral("form-key-1280-%1").arg(theme));
    form->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(QStringLiteral("127.0.0.1"));
    form->findChild<QPushButton *>(QStringLiteral("testButton"))->click();
    settle(400);
    save(*app.window, QStringLiteral("form-busy-1280-%1").arg(theme));
    if (!QTest::qWaitFor([form] { return !form->isBusy(); }, 60000))
        qWarning("The connection test did not end");
    settle();
    save(*app.window, QStringLiteral("form-test-failed-1280-%1").arg(theme));
}

// The agent choice at the breakpoints, with an agent running and, on the narrowest, without.
void agentFormShots(const QString &theme)
{
    for (const int width : {1280, 801, 800, 400}) {
        if (width == 400)
            qunsetenv("SSH_AUTH_SOCK");
        else
            qputenv("SSH_AUTH_SOCK", "/run/user/1000/ssh-agent.sock");
        App app(true);
        showHome(app, width, 860);
        app.window->router().toNamed(core::routes::addServer);
        settle();
        auto *form = qobject_cast<ui::AddServerScreen *>(app.window->router().currentPage());
        form->findChild<QAbstractButton *>(QStringLiteral("agentSwitch"))->click();
        settle();
        save(*app.window, QStringLiteral("form-agent-%1-%2").arg(width).arg(theme));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/servers");
    QDir().mkpath(folder);
    ui::ThemeApplier theme(application);
    for (const bool dark : {false, true}) {
        theme.apply(dark ? core::ThemeController::ThemeMode::dark
                         : core::ThemeController::ThemeMode::light);
        const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // A second argument renders only the shots of that name: home, import or form.
        const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        if (only.isEmpty() || only == QLatin1String("home"))
            homeShots(name);
        if (only.isEmpty() || only == QLatin1String("import"))
            importShots(name);
        if (only.isEmpty() || only == QLatin1String("form")) {
            formShots(name);
            agentFormShots(name);
        }
    }
    return 0;
}
