// "Import from SSH config" on the home screen, driven like a user in both layouts: the dialog
// lists the config's hosts with their logins and keys, shows skipped lines, keeps listed hosts
// from being picked, and imports the picked ones with their keys left in their files unless the
// user asks to copy them into the vault; with no config it says so and adds nothing.
#include "home_fixture.h"
#include "support/read_file.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/servers/ssh_import_dialog.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace corvane;
using namespace corvane::test;
using ui::HomeScreen;
using ui::SshImportDialog;

namespace {

const QString homeImportKey = QStringLiteral(
    "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ==\n"
    "-----END OPENSSH PRIVATE KEY-----\n");
const QString homeImportLockedKey
    = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n\nMIIE\n"
                     "-----END RSA PRIVATE KEY-----\n");

// The home screen over a home folder of its own with an OpenSSH config in it.
struct ImportHome : HomeFixture
{
    void write(const QString &relative, const QString &text)
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qWarning("Cannot write %s", qPrintable(path));
        file.write(text.toUtf8());
    }

    void writeConfig()
    {
        write(QStringLiteral(".ssh/config"),
              QStringLiteral("Host web\n"
                             "  HostName web.example\n  Port 2222\n  User deploy\n"
                             "  IdentityFile ~/.ssh/id_web\n"
                             "Host db\n  HostName db.example.com\n  Port 2222\n  User root\n"
                             "Host broken\n  IdentityFile ~/.ssh/missing\n"
                             "  Port abc\n  ProxyJump gateway\n"
                             "Host locked\n  IdentityFile ~/.ssh/id_locked\n"
                             "Host *\n  User ops\n"));
        write(QStringLiteral(".ssh/id_web"), homeImportKey);
        write(QStringLiteral(".ssh/id_locked"), homeImportLockedKey);
    }

    HomeScreen &openImporting(int width)
    {
        HomeScreen &shown = open(width);
        core::SshConfigReader::Options options;
        options.homeDir = home.path();
        options.sshDir = home.filePath(QStringLiteral(".ssh"));
        options.configPath = home.filePath(QStringLiteral(".ssh/config"));
        options.localUser = QStringLiteral("me");
        shown.setSshConfigOptions(options);
        return shown;
    }

    // The action of the layout shown: the sidebar's button or the narrow header's.
    QAbstractButton *importAction() const
    {
        return screen->isWide()
                   ? static_cast<QAbstractButton *>(screen->sidebar()->importButton())
                   : static_cast<QAbstractButton *>(screen->narrowView()->importButton());
    }

    SshImportDialog *dialog() const
    {
        SshImportDialog *found = nullptr;
        const bool shown
            = QTest::qWaitFor([&] { return (found = screen->importDialog()) != nullptr; });
        return shown ? found : nullptr;
    }

    QCheckBox *check(SshImportDialog &shown, const QString &alias) const
    {
        for (QCheckBox *box : shown.checkBoxes()) {
            if (box->text() == alias)
                return box;
        }
        qWarning("No check box for %s", qPrintable(alias));
        return nullptr;
    }

    QTemporaryDir home;
};

QString importAccessibleName(QWidget *widget)
{
    const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

class TestHomeSshImport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importsPickedHostsFromEitherLayout_data();
    void importsPickedHostsFromEitherLayout();
    void noConfigSaysSoAndAddsNothing_data();
    void noConfigSaysSoAndAddsNothing();
};

void TestHomeSshImport::importsPickedHostsFromEitherLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("copyKeys");
    QTest::newRow("wide sidebar") << 1280 << false;
    QTest::newRow("narrow header") << 400 << false;
    QTest::newRow("keys copied") << 1280 << true;
}

void TestHomeSshImport::importsPickedHostsFromEitherLayout()
{
    QFETCH(int, width);
    QFETCH(bool, copyKeys);

    ImportHome app;
    app.addServers(); // "Database" is root@db.example.com:2222
    app.writeConfig();
    HomeScreen &screen = app.openImporting(width);
    QAbstractButton *action = app.importAction();
    QVERIFY(action->isVisible());
    QCOMPARE(importAccessibleName(action), QStringLiteral("Import from SSH config"));
    QTest::mouseClick(action, Qt::LeftButton);
    SshImportDialog *dialog = app.dialog();
    QVERIFY(dialog);

    QCOMPARE(dialog->checkBoxes().size(), 4);
    QCheckBox *db = app.check(*dialog, QStringLiteral("db"));
    QVERIFY(!db->isEnabled());
    QVERIFY(db->accessibleDescription().contains(QStringLiteral("Already in your servers")));
    QVERIFY(app.check(*dialog, QStringLiteral("web"))
                ->accessibleDescription()
                .startsWith(QStringLiteral("deploy@web.example:2222. Key: ")));
    QVERIFY(app.check(*dialog, QStringLiteral("broken"))
                ->accessibleDescription()
                .contains(QStringLiteral("Added without a key")));
    QVERIFY(app.check(*dialog, QStringLiteral("broken"))
                ->accessibleDescription()
                .endsWith(QStringLiteral("Reached through gateway.")));
    QVERIFY(dialog->notesText().contains(QStringLiteral("line 12: bad port \"abc\"")));
    QVERIFY(!dialog->importButton()->isEnabled());
    QCOMPARE(unnamedButtons(*dialog), QStringList());
    auto *passphrase = dialog->findChild<QLineEdit *>(QStringLiteral("importPassphrase"));
    QVERIFY(passphrase);
    QVERIFY(!passphrase->isEnabled());
    QCOMPARE(importAccessibleName(passphrase), QStringLiteral("Key passphrase for locked"));

    // Select all takes every host that can be picked; then one is left out again.
    QTest::mouseClick(dialog->selectAllButton(), Qt::LeftButton);
    QVERIFY(!db->isChecked());
    QVERIFY(dialog->importButton()->isEnabled());
    QCheckBox *broken = app.check(*dialog, QStringLiteral("broken"));
    // On the box, where a user clicks; the row is wider than the box and its text.
    QTest::mouseClick(broken, Qt::LeftButton, {}, QPoint(8, broken->height() / 2));
    QVERIFY(!app.check(*dialog, QStringLiteral("broken"))->isChecked());
    QVERIFY(passphrase->isEnabled());
    QTest::keyClicks(passphrase, QStringLiteral("secret words"));

    // Keys stay in their files unless copied, per host or all at once; the dialog says that a
    // copied key is synced.
    QCOMPARE(dialog->copyKeyBoxes().size(), 2); // web and locked; broken's key is unusable
    QCheckBox *copyAll = dialog->copyAllKeysBox();
    QVERIFY(copyAll);
    QCOMPARE(importAccessibleName(copyAll), QStringLiteral("Copy all keys into Corvane"));
    QVERIFY(copyAll->accessibleDescription().contains(
        QStringLiteral("synced to your account when you are signed in")));
    for (QCheckBox *box : dialog->copyKeyBoxes()) {
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
    }
    QCOMPARE(importAccessibleName(dialog->copyKeyBoxes().begin().value())
                 .startsWith(QStringLiteral("Copy the key of ")),
             true);
    if (copyKeys) {
        // As assistive technology does it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(copyAll);
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(copyAll->isChecked());
        for (QCheckBox *box : dialog->copyKeyBoxes())
            QVERIFY(box->isChecked());
    }
    QCOMPARE(dialog->copiedKeys().size(), copyKeys ? 2 : 0);
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);

    QVERIFY(QTest::qWaitFor([&] { return app.controller->servers().size() == 6; }));
    QVERIFY(QTest::qWaitFor([&] { return !app.toaster.toasts.isEmpty(); }));
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|2 servers imported"));
    QVERIFY(!screen.importDialog());
    QCOMPARE(app.storedNames(),
             (QStringList{"web-01", "Database", "Web-02", "cache", "web", "locked"}));
    // The lists show them at once.
    QVERIFY(app.list()->indexOfName(QStringLiteral("web")).isValid());

    const std::optional<core::ServerModel> web = [&] {
        for (const core::ServerModel &server : app.storage->getAllServers()) {
            if (server.name == QLatin1String("web"))
                return std::optional(server);
        }
        return std::optional<core::ServerModel>();
    }();
    QVERIFY(web);
    QCOMPARE(web->host, QStringLiteral("web.example"));
    QCOMPARE(web->port, 2222);
    QCOMPARE(web->username, QStringLiteral("deploy"));
    if (copyKeys) {
        QCOMPARE(web->privateKey, core::ServerModel::secretMarker);
        QCOMPARE(web->privateKeyPath, std::nullopt);
        QCOMPARE(awaitTask(app.vault->getCredentials(QStringLiteral("private_key_") + web->id)),
                 homeImportKey);
    } else {
        QCOMPARE(web->privateKey, std::nullopt);
        QCOMPARE(web->privateKeyPath,
                 std::optional(app.home.filePath(QStringLiteral(".ssh/id_web"))));
        QCOMPARE(awaitTask(app.vault->getCredentials(QStringLiteral("private_key_") + web->id)),
                 std::nullopt);
    }
    const QByteArray onDisk = readFile(app.storePath());
    QVERIFY(onDisk.contains("web.example"));
    QVERIFY(!onDisk.contains("b3BlbnNzaC1rZXktdjEA"));
    QVERIFY(!onDisk.contains("secret words"));
    const core::ServerModel locked = app.storage->getAllServers().last();
    QCOMPARE(locked.username, QStringLiteral("ops"));
    QCOMPARE(awaitTask(app.vault->getCredentials(QStringLiteral("passphrase_") + locked.id)),
             QStringLiteral("secret words"));

    // A second import finds both listed now: nothing left to pick.
    QTest::mouseClick(app.importAction(), Qt::LeftButton);
    dialog = app.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->checkBoxes().size(), 4);
    QCOMPARE(std::count_if(dialog->checkBoxes().cbegin(),
                           dialog->checkBoxes().cend(),
                           [](const QCheckBox *box) { return box->isEnabled(); }),
             1);
    dialog->reject();
    QVERIFY(QTest::qWaitFor([&] { return !screen.importDialog(); }));
    QCOMPARE(app.controller->servers().size(), 6);
}

void TestHomeSshImport::noConfigSaysSoAndAddsNothing_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fromEmptyState");
    QTest::newRow("wide, empty state") << 1280 << true;
    QTest::newRow("narrow, empty state") << 400 << true;
    QTest::newRow("wide, sidebar") << 1280 << false;
}

void TestHomeSshImport::noConfigSaysSoAndAddsNothing()
{
    QFETCH(int, width);
    QFETCH(bool, fromEmptyState);

    ImportHome app;
    HomeScreen &screen = app.openImporting(width);
    QAbstractButton *action = app.importAction();
    if (fromEmptyState) {
        action = nullptr;
        for (auto *button :
             screen.findChildren<ui::ActionButton *>(QStringLiteral("emptyImportButton"))) {
            if (button->isVisible())
                action = button;
        }
        QVERIFY(action);
    }
    QTest::mouseClick(action, Qt::LeftButton);
    SshImportDialog *dialog = app.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->message(),
             QStringLiteral("No SSH config file was found at %1.")
                 .arg(app.home.filePath(QStringLiteral(".ssh/config"))));
    QVERIFY(dialog->checkBoxes().isEmpty());
    QVERIFY(!dialog->importButton());
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !screen.importDialog(); }));
    QTest::qWait(50);
    QVERIFY(app.toaster.toasts.isEmpty());
    QVERIFY(app.controller->servers().isEmpty());

    // A config without a single concrete host says that instead.
    app.write(QStringLiteral(".ssh/config"), QStringLiteral("Host *\n  User ops\n"));
    QTest::mouseClick(action, Qt::LeftButton);
    dialog = app.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->message().startsWith(QStringLiteral("No hosts to import were found in ")));
    dialog->reject();
}

CORVANE_TEST_MAIN(TestHomeSshImport)
#include "tst_home_ssh_import.moc"
