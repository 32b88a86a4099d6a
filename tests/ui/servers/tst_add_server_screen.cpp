// The add/edit server form offscreen, driven like a user: what it saves and where the secrets
// go, what it refuses, how a connection test runs, edits that leave secrets alone or switch
// the kind of login, failed saves that keep the typing, and its two layouts.
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/servers/server_form.h"
#include "server_screens_fixture.h"
#include "support/accessible_action.h"
#include "support/free_port.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/home/home_screen.h"
#include "ui/servers/add_server_screen.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/progress_ring.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using ui::AddServerScreen;

namespace {

const QString sampleKey = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n"
                                         "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n"
                                         "-----END OPENSSH PRIVATE KEY-----\n");

struct Form : ServerScreensFixture
{
    AddServerScreen &open(const QVariant &argument = {}, QSize size = QSize(900, 1400))
    {
        navigator.toNamed(core::routes::home);
        navigator.toNamed(core::routes::addServer, argument);
        navigator.steps.clear();
        screen
            = std::make_unique<AddServerScreen>(*controller, *vault, navigator, toaster, argument);
        screen->resize(size);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qWarning("The form was not shown");
        return *screen;
    }

    QLineEdit *field(const char *name) const { return child<QLineEdit>(*screen, name); }
    QPlainTextEdit *keyField() const { return child<QPlainTextEdit>(*screen, "privateKeyField"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(*screen, name); }
    QAbstractButton *keySwitch() const { return child<QAbstractButton>(*screen, "keySwitch"); }
    QAbstractButton *agentSwitch() const { return child<QAbstractButton>(*screen, "agentSwitch"); }

    void type(const char *name, const QString &text) const
    {
        QLineEdit *edit = field(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void
    fill(const QString &name, const QString &host, const QString &port, const QString &user) const
    {
        type("serverNameField", name);
        type("hostField", host);
        type("portField", port);
        type("usernameField", user);
    }

    void useKey(const QString &key, const QString &passphrase) const
    {
        if (!keySwitch()->isChecked())
            QTest::mouseClick(keySwitch(), Qt::LeftButton);
        // Pasted, as keys are.
        keyField()->setFocus();
        keyField()->insertPlainText(key);
        type("passphraseField", passphrase);
    }

    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    QStringList backSteps() const
    {
        QStringList backs;
        for (const auto &step : navigator.steps) {
            if (step.kind == QStringLiteral("back"))
                backs << step.argument.toString();
        }
        return backs;
    }

    std::unique_ptr<AddServerScreen> screen;
};

} // namespace

class TestAddServerScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void addsAServerWithItsSecretsInTheVault_data();
    void addsAServerWithItsSecretsInTheVault();
    void refusesWhatCannotBeSaved_data();
    void refusesWhatCannotBeSaved();
    void connectionTestRunsWhileTheFormIsBusy_data();
    void connectionTestRunsWhileTheFormIsBusy();
    void editKeepsSecretsThatAreNotRetyped_data();
    void editKeepsSecretsThatAreNotRetyped();
    void switchingTheLoginDropsTheOldSecret_data();
    void switchingTheLoginDropsTheOldSecret();
    void failedSwitchKeepsTheOldSecret();
    void unknownIdSavesANewRecordAsAnUpdate();
    void failedSaveKeepsEverythingTyped_data();
    void failedSaveKeepsEverythingTyped();
    void switchAndEyeChangeTheSecretFields();
    void agentSwitchHidesBothSecrets_data();
    void agentSwitchHidesBothSecrets();
    void agentChoiceSavesNoSecret_data();
    void agentChoiceSavesNoSecret();
    void everyButtonHasAName();
    void layoutFollowsThePageWidth_data();
    void layoutFollowsThePageWidth();
    void saveClosesThePageInTheWindow();

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestAddServerScreen::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestAddServerScreen::addsAServerWithItsSecretsInTheVault_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QStringList>("vaultKeys");

    const QStringList password{QStringLiteral("password_")};
    QTest::newRow("password, kept with its spaces") << " web-01 "
                                                    << " s3cret "
                                                    << ""
                                                    << ""
                                                    << "web-01" << password;
    QTest::newRow("key with passphrase")
        << "web-02"
        << "" << sampleKey << "open sesame"
        << "web-02" << QStringList{QStringLiteral("passphrase_"), QStringLiteral("private_key_")};
    QTest::newRow("key without passphrase")
        << "web-03"
        << "" << sampleKey << ""
        << "web-03" << QStringList{QStringLiteral("private_key_")};
    QTest::newRow("no secret at all") << "web-04"
                                      << ""
                                      << ""
                                      << ""
                                      << "web-04" << QStringList();
    QTest::newRow("name of spaces is saved empty") << "   "
                                                   << "pw"
                                                   << ""
                                                   << ""
                                                   << "" << password;
}

void TestAddServerScreen::addsAServerWithItsSecretsInTheVault()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, key);
    QFETCH(QString, passphrase);
    QFETCH(QString, savedName);
    QFETCH(QStringList, vaultKeys);

    Form form;
    AddServerScreen &screen = form.open();
    QCOMPARE(screen.title(), QStringLiteral("Add Server"));
    QCOMPARE(form.button("saveButton")->text(), QStringLiteral("Add Server"));
    QCOMPARE(form.field("portField")->text(), QStringLiteral("22"));

    form.fill(
        name, QStringLiteral(" 10.0.0.4 "), QStringLiteral("2222"), QStringLiteral(" deploy "));
    if (!key.isEmpty())
        form.useKey(key, passphrase);
    else
        form.type("passwordField", password);
    form.click("saveButton");

    QTRY_COMPARE(form.toaster.toasts.size(), 2);
    // The controller's own toast, then the form's at the bottom in the success colours.
    QCOMPARE(form.toaster.toasts.at(0).title, QStringLiteral("Success"));
    const core::Toast &done = form.toaster.toasts.at(1);
    QCOMPARE(done.title + u'|' + done.message, QStringLiteral("Success|Server added successfully"));
    QCOMPARE(done.position, core::Toast::Position::Bottom);
    QCOMPARE(done.role, core::Toast::Role::Success);
    // The controller's back step closes the page; the form's own says it saved.
    QCOMPARE(form.backSteps(), (QStringList{QString(), QStringLiteral("true")}));

    const auto stored = form.storage->getAllServers();
    QCOMPARE(stored.size(), 1);
    const core::ServerModel server = stored.at(0);
    QCOMPARE(server.name, savedName);
    QCOMPARE(server.host, QStringLiteral("10.0.0.4"));
    QCOMPARE(server.port, 2222);
    QCOMPARE(server.username, QStringLiteral("deploy"));
    QCOMPARE(form.controller->servers().size(), 1);

    QStringList keys;
    for (const QString &entry : form.secrets.entries.keys())
        keys << entry.chopped(server.id.size());
    keys.sort();
    QCOMPARE(keys, vaultKeys);
    const auto vaultHolds = [&](const char *prefix) {
        return form.secrets.entries.value(QString::fromLatin1(prefix) + server.id);
    };
    // Secrets are kept in the vault exactly as typed; the stored record only marks them.
    const std::optional<QString> marked(core::ServerModel::secretMarker);
    QCOMPARE(server.password.has_value(), !password.isEmpty() && key.isEmpty());
    if (server.password) {
        QCOMPARE(form.vault->decrypt(vaultHolds("password_")), password);
        QCOMPARE(server.password, marked);
    }
    QCOMPARE(server.privateKey.has_value(), !key.isEmpty());
    if (server.privateKey) {
        QCOMPARE(form.vault->decrypt(vaultHolds("private_key_")), key);
        QCOMPARE(server.privateKey, marked);
    }
    QCOMPARE(server.privateKeyPassphrase.has_value(), !passphrase.isEmpty());
    if (server.privateKeyPassphrase) {
        QCOMPARE(form.vault->decrypt(vaultHolds("passphrase_")), passphrase);
        QCOMPARE(server.privateKeyPassphrase, marked);
    }
    QVERIFY(!screen.isBusy());
}

void TestAddServerScreen::refusesWhatCannotBeSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");

    const QString required = QStringLiteral("Please fill all required fields");
    const QString badPort = QStringLiteral("Please enter a valid port number (1-65535)");
    QTest::newRow("no name") << ""
                             << "h"
                             << "22"
                             << "u" << required;
    QTest::newRow("no host") << "n"
                             << ""
                             << "22"
                             << "u" << required;
    QTest::newRow("no user") << "n"
                             << "h"
                             << "22"
                             << "" << required;
    QTest::newRow("port 0") << "n"
                            << "h"
                            << "0"
                            << "u" << badPort;
    QTest::newRow("port 65536") << "n"
                                << "h"
                                << "65536"
                                << "u" << badPort;
    QTest::newRow("port 22a") << "n"
                              << "h"
                              << "22a"
                              << "u" << badPort;
    QTest::newRow("no port") << "n"
                             << "h"
                             << ""
                             << "u" << badPort;
}

void TestAddServerScreen::refusesWhatCannotBeSaved()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, message);

    Form form;
    form.open();
    form.fill(name, host, port, user);
    form.type("passwordField", QStringLiteral("pw"));
    form.click("saveButton");

    QCOMPARE(form.toaster.last(), QStringLiteral("Error|") + message);
    QCOMPARE(form.toaster.toasts.last().position, core::Toast::Position::Bottom);
    QCOMPARE(form.toaster.toasts.last().role, core::Toast::Role::Error);
    QVERIFY(form.navigator.steps.isEmpty());
    QVERIFY(form.storage->getAllServers().empty());
    QVERIFY(form.secrets.entries.isEmpty());
    QVERIFY(!form.screen->isBusy());
    QCOMPARE(form.field("portField")->text(), port);
    QCOMPARE(form.field("passwordField")->text(), QStringLiteral("pw"));
}

void TestAddServerScreen::connectionTestRunsWhileTheFormIsBusy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("refusal");

    const QString closed = QString::number(freePort());
    const QString missing = QStringLiteral("Error|Please fill host and username fields");
    QTest::newRow("no host") << ""
                             << "u" << closed << missing;
    QTest::newRow("no user") << "127.0.0.1"
                             << "" << closed << missing;
    QTest::newRow("closed port") << "127.0.0.1"
                                 << "u" << closed << "";
    QTest::newRow("silent server") << "127.0.0.1"
                                   << "u"
                                   << "silent"
                                   << "";
    QTest::newRow("port 0 is not refused") << "127.0.0.1"
                                           << "u"
                                           << "0"
                                           << "";
    QTest::newRow("port 65536 is not refused") << "127.0.0.1"
                                               << "u"
                                               << "65536"
                                               << "";
}

void TestAddServerScreen::connectionTestRunsWhileTheFormIsBusy()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, port);
    QFETCH(QString, refusal);

    // A server that accepts and never says a word keeps the test running for as long as this
    // test looks at the busy form; the other ports fail so fast that the attempt may be over
    // before the click returns.
    QTcpServer silent;
    const bool holds = port == QLatin1String("silent");
    if (holds) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        port = QString::number(silent.serverPort());
    }

    Form form;
    AddServerScreen &screen = form.open();
    QSignalSpy busyChanges(screen.findChild<core::ServerForm *>(),
                           &core::ServerForm::isBusyChanged);
    form.fill(QString(), host, port, user);
    form.type("passwordField", QStringLiteral("pw"));
    form.click("testButton");
    if (!refusal.isEmpty()) {
        QCOMPARE(form.toaster.last(), refusal);
        QVERIFY(!screen.isBusy());
        QVERIFY(busyChanges.isEmpty());
        return;
    }
    QVERIFY(!busyChanges.isEmpty());
    QCOMPARE(busyChanges.first().first().toBool(), true);

    auto *test = child<ui::BusyButton>(screen, "testButton");
    auto *overlay = child<QWidget>(screen, "busyOverlay");
    if (holds) {
        // Busy: both buttons and the switches are off, the test button turns its ring, the page
        // is covered.
        QVERIFY(screen.isBusy());
        QVERIFY(!test->isEnabled());
        QVERIFY(!form.button("saveButton")->isEnabled());
        QVERIFY(!form.keySwitch()->isEnabled());
        QVERIFY(!form.agentSwitch()->isEnabled());
        QVERIFY(test->text().isEmpty());
        QTRY_VERIFY(test->ring()->isVisible());
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), screen.rect());
        QCOMPARE(child<QLabel>(*overlay, "busyText")->text(), QStringLiteral("Please wait..."));
        QTRY_VERIFY(silent.hasPendingConnections());
        delete silent.nextPendingConnection();
        silent.close();
    }

    QTRY_VERIFY_WITH_TIMEOUT(!screen.isBusy(), 30000);
    QVERIFY(form.toaster.last().startsWith(QStringLiteral("Error|Connection failed")));
    QCOMPARE(test->text(), QStringLiteral("Test Connection"));
    QVERIFY(test->isEnabled() && form.button("saveButton")->isEnabled());
    QVERIFY(form.keySwitch()->isEnabled());
    QVERIFY(form.agentSwitch()->isEnabled());
    QVERIFY(!overlay->isVisible());
    // Nothing is stored by a test.
    QVERIFY(form.storage->getAllServers().empty());
    QVERIFY(form.secrets.entries.isEmpty());
}

void TestAddServerScreen::editKeepsSecretsThatAreNotRetyped_data()
{
    QTest::addColumn<bool>("storedKey");

    QTest::newRow("key server") << true;
    QTest::newRow("password server") << false;
}

void TestAddServerScreen::editKeepsSecretsThatAreNotRetyped()
{
    QFETCH(bool, storedKey);

    Form form;
    core::ServerModel stored = core::ServerModel::create(
        QStringLiteral("db"), QStringLiteral("10.0.0.7"), 2222, QStringLiteral("root"));
    stored.id = QStringLiteral("42");
    const QString secret = storedKey ? sampleKey : QStringLiteral("old password");
    const QString entry
        = (storedKey ? QStringLiteral("private_key_") : QStringLiteral("password_")) + stored.id;
    const QString scrambled = awaitTask(form.vault->storeCredentials(entry, secret));
    (storedKey ? stored.privateKey : stored.password) = scrambled;
    awaitTask(form.storage->saveServer(stored));
    form.controller->loadServers();

    AddServerScreen &screen = form.open(stored.id);
    QCOMPARE(screen.title(), QStringLiteral("Edit Server"));
    QCOMPARE(form.button("saveButton")->text(), QStringLiteral("Update Server"));
    QCOMPARE(form.field("serverNameField")->text(), QStringLiteral("db"));
    QCOMPARE(form.field("hostField")->text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(form.field("portField")->text(), QStringLiteral("2222"));
    QCOMPARE(form.field("usernameField")->text(), QStringLiteral("root"));
    // Stored secrets are never shown.
    QVERIFY(form.field("passwordField")->text().isEmpty());
    QVERIFY(form.keyField()->toPlainText().isEmpty());
    QVERIFY(!form.keySwitch()->isChecked());

    form.type("serverNameField", QStringLiteral("db renamed"));
    form.click("saveButton");
    QTRY_COMPARE(form.toaster.last(), QStringLiteral("Success|Server updated successfully"));

    const core::ServerModel saved = form.storage->getServer(stored.id);
    QCOMPARE(form.storage->getAllServers().size(), 1);
    QCOMPARE(saved.name, QStringLiteral("db renamed"));
    QCOMPARE(saved.createdAt.toString(), stored.createdAt.toString());
    QCOMPARE(form.secrets.entries, (QMap<QString, QString>{{entry, scrambled}}));
    const std::optional<QString> marked(core::ServerModel::secretMarker);
    QCOMPARE(saved.privateKey, storedKey ? marked : std::nullopt);
    QCOMPARE(saved.password, storedKey ? std::nullopt : marked);
}

void TestAddServerScreen::switchingTheLoginDropsTheOldSecret_data()
{
    QTest::addColumn<bool>("fromKey");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QStringList>("vaultKeys");

    QTest::newRow("password to key with passphrase")
        << false << "" << sampleKey << "open sesame"
        << QStringList{QStringLiteral("passphrase_42"), QStringLiteral("private_key_42")};
    QTest::newRow("password to key")
        << false << "" << sampleKey << "" << QStringList{QStringLiteral("private_key_42")};
    QTest::newRow("key with passphrase to password")
        << true << "new password"
        << ""
        << "" << QStringList{QStringLiteral("password_42")};
}

void TestAddServerScreen::switchingTheLoginDropsTheOldSecret()
{
    QFETCH(bool, fromKey);
    QFETCH(QString, password);
    QFETCH(QString, key);
    QFETCH(QString, passphrase);
    QFETCH(QStringList, vaultKeys);

    Form form;
    core::ServerModel stored = core::ServerModel::create(
        QStringLiteral("db"), QStringLiteral("10.0.0.7"), 22, QStringLiteral("root"));
    stored.id = QStringLiteral("42");
    if (fromKey) {
        stored.privateKey
            = awaitTask(form.vault->storeCredentials(QStringLiteral("private_key_42"), sampleKey));
        stored.privateKeyPassphrase = awaitTask(
            form.vault->storeCredentials(QStringLiteral("passphrase_42"), QStringLiteral("old")));
    } else {
        stored.password = awaitTask(
            form.vault->storeCredentials(QStringLiteral("password_42"), QStringLiteral("old")));
    }
    awaitTask(form.storage->saveServer(stored));
    form.controller->loadServers();

    form.open(stored.id);
    if (!key.isEmpty())
        form.useKey(key, passphrase);
    else
        form.type("passwordField", password);
    form.click("saveButton");
    QTRY_COMPARE(form.toaster.last(), QStringLiteral("Success|Server updated successfully"));

    const auto held = [&] {
        QStringList keys = form.secrets.entries.keys();
        keys.sort();
        return keys;
    };
    QTRY_COMPARE(held(), vaultKeys);
    const auto vaultHolds = [&](const QString &entry) {
        return form.vault->decrypt(form.secrets.entries.value(entry));
    };
    const std::optional<QString> marked(core::ServerModel::secretMarker);
    for (const core::ServerModel &saved :
         {form.storage->getServer(stored.id), *form.controller->getServerById(stored.id)}) {
        QCOMPARE(saved.password, key.isEmpty() ? marked : std::nullopt);
        QCOMPARE(saved.privateKey, key.isEmpty() ? std::nullopt : marked);
        QCOMPARE(saved.privateKeyPassphrase, passphrase.isEmpty() ? std::nullopt : marked);
    }
    if (key.isEmpty()) {
        QCOMPARE(vaultHolds(QStringLiteral("password_42")), password);
    } else {
        QCOMPARE(vaultHolds(QStringLiteral("private_key_42")), key);
        if (!passphrase.isEmpty())
            QCOMPARE(vaultHolds(QStringLiteral("passphrase_42")), passphrase);
    }
}

// The record on disk still names the old kind of secret when the update fails, so the vault must
// still hold that secret: the server keeps connecting as before.
void TestAddServerScreen::failedSwitchKeepsTheOldSecret()
{
    Form form;
    core::ServerModel stored = core::ServerModel::create(
        QStringLiteral("db"), QStringLiteral("10.0.0.7"), 22, QStringLiteral("root"));
    stored.id = QStringLiteral("42");
    stored.password = awaitTask(
        form.vault->storeCredentials(QStringLiteral("password_42"), QStringLiteral("old")));
    awaitTask(form.storage->saveServer(stored));
    form.controller->loadServers();

    AddServerScreen &screen = form.open(stored.id);
    form.useKey(sampleKey, QString());
    form.breakTheStore();
    form.click("saveButton");
    QTRY_VERIFY(!form.toaster.toasts.isEmpty() && !screen.isBusy());
    QVERIFY2(form.toaster.last().startsWith(QStringLiteral("Error|Failed to update server: ")),
             qPrintable(form.toaster.last()));

    QVERIFY(form.storage->getServer(stored.id).password.has_value());
    QCOMPARE(form.vault->decrypt(form.secrets.entries.value(QStringLiteral("password_42"))),
             QStringLiteral("old"));
}

void TestAddServerScreen::unknownIdSavesANewRecordAsAnUpdate()
{
    Form form;
    AddServerScreen &screen = form.open(QStringLiteral("no-such-id"));
    QVERIFY(screen.isEditMode());
    QCOMPARE(screen.title(), QStringLiteral("Edit Server"));
    QVERIFY(form.field("serverNameField")->text().isEmpty());
    QCOMPARE(form.field("portField")->text(), QStringLiteral("22"));

    form.fill(
        QStringLiteral("fresh"), QStringLiteral("h"), QStringLiteral("22"), QStringLiteral("u"));
    form.click("saveButton");
    QTRY_COMPARE(form.toaster.last(), QStringLiteral("Success|Server updated successfully"));
    const auto stored = form.storage->getAllServers();
    QCOMPARE(stored.size(), 1);
    const core::ServerModel server = stored.at(0);
    QCOMPARE(server.name, QStringLiteral("fresh"));
    QVERIFY(server.id != QStringLiteral("no-such-id"));
}

void TestAddServerScreen::failedSaveKeepsEverythingTyped_data()
{
    QTest::addColumn<bool>("vaultFails");
    QTest::addColumn<QString>("toastStart");

    QTest::newRow("keyring refuses the secret")
        << true << "Error|Failed to save server: Exception: ";
    QTest::newRow("store cannot be written") << false << "Error|Failed to add server: Exception: ";
}

void TestAddServerScreen::failedSaveKeepsEverythingTyped()
{
    QFETCH(bool, vaultFails);
    QFETCH(QString, toastStart);

    Form form;
    AddServerScreen &screen = form.open();
    form.fill(QStringLiteral("web"),
              QStringLiteral("10.0.0.4"),
              QStringLiteral("22"),
              QStringLiteral("deploy"));
    form.type("passwordField", QStringLiteral("s3cret"));
    if (vaultFails)
        form.secrets.failing = true;
    else
        form.breakTheStore();
    form.click("saveButton");

    QTRY_VERIFY(!form.toaster.toasts.isEmpty() && !screen.isBusy());
    QVERIFY2(form.toaster.last().startsWith(toastStart), qPrintable(form.toaster.last()));
    QCOMPARE(form.toaster.toasts.size(), 1);
    // The page stays, with everything as typed, ready for another try.
    QVERIFY(form.backSteps().isEmpty());
    QCOMPARE(form.field("serverNameField")->text(), QStringLiteral("web"));
    QCOMPARE(form.field("hostField")->text(), QStringLiteral("10.0.0.4"));
    QCOMPARE(form.field("usernameField")->text(), QStringLiteral("deploy"));
    QCOMPARE(form.field("passwordField")->text(), QStringLiteral("s3cret"));
    QVERIFY(form.button("saveButton")->isEnabled());
    QVERIFY(form.controller->servers().isEmpty());
}

void TestAddServerScreen::switchAndEyeChangeTheSecretFields()
{
    Form form;
    AddServerScreen &screen = form.open();
    QLineEdit *password = form.field("passwordField");
    QVERIFY(password->isVisible());
    QVERIFY(!form.keyField()->isVisible());
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    // The eye flips between hidden and shown.
    auto *eye = child<QAction>(screen, "passwordEye");
    QToolButton *eyeButton = nullptr;
    for (QToolButton *button : password->findChildren<QToolButton *>()) {
        if (button->defaultAction() == eye)
            eyeButton = button;
    }
    QVERIFY(eyeButton);
    QTest::mouseClick(eyeButton, Qt::LeftButton);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(eyeButton, Qt::LeftButton);
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    QTest::mouseClick(form.keySwitch(), Qt::LeftButton);
    QVERIFY(form.keySwitch()->isChecked());
    QVERIFY(!password->isVisible());
    QVERIFY(form.keyField()->isVisible());
    QCOMPARE(form.keyField()->placeholderText(),
             QStringLiteral("Paste your private key here (e.g., RSA or ED25519)"));
    QVERIFY(form.field("passphraseField")->isVisible());
    QCOMPARE(form.field("passphraseField")->echoMode(), QLineEdit::Password);
    // Five lines of key are shown at once.
    const int line = QFontMetrics(form.keyField()->font()).lineSpacing();
    QVERIFY(form.keyField()->viewport()->height() >= 5 * line);
    QVERIFY(form.keyField()->viewport()->height() < 6 * line);
}

void TestAddServerScreen::agentSwitchHidesBothSecrets_data()
{
    QTest::addColumn<QByteArray>("agentSocket"); // SSH_AUTH_SOCK, empty for unset
    QTest::addColumn<QString>("note");

    QTest::newRow("agent running")
        << QByteArray("/run/user/1000/agent.sock")
        << QStringLiteral("Logs in with the keys of the SSH agent at /run/user/1000/agent.sock.");
    QTest::newRow("no agent") << QByteArray()
                              << QStringLiteral("No SSH agent is running: SSH_AUTH_SOCK is not "
                                                "set. Start one and add your key with ssh-add.");
}

void TestAddServerScreen::agentSwitchHidesBothSecrets()
{
    QFETCH(QByteArray, agentSocket);
    QFETCH(QString, note);

    const QByteArray outer = qgetenv("SSH_AUTH_SOCK");
    const bool hadOuter = qEnvironmentVariableIsSet("SSH_AUTH_SOCK");
    if (agentSocket.isEmpty())
        qunsetenv("SSH_AUTH_SOCK");
    else
        qputenv("SSH_AUTH_SOCK", agentSocket);
    const auto restore = qScopeGuard([&] {
        if (hadOuter)
            qputenv("SSH_AUTH_SOCK", outer);
        else
            qunsetenv("SSH_AUTH_SOCK");
    });

    Form form;
    form.open();
    QLineEdit *password = form.field("passwordField");
    auto *agentNote = child<QLabel>(*form.screen, "agentNote");
    QVERIFY(!form.agentSwitch()->isChecked());
    QCOMPARE(form.agentSwitch()->accessibleName(), QStringLiteral("Use SSH agent"));
    QCOMPARE(child<QLabel>(*form.screen, "agentSwitchLabel")->text(),
             QStringLiteral("Use SSH agent"));
    QVERIFY(!agentNote->isVisible());

    // From the key: both secret boxes go and the key switch rests where it was.
    QTest::mouseClick(form.keySwitch(), Qt::LeftButton);
    QTest::mouseClick(form.agentSwitch(), Qt::LeftButton);
    QVERIFY(form.agentSwitch()->isChecked());
    QVERIFY(!password->isVisible());
    QVERIFY(!form.keyField()->isVisible());
    QVERIFY(!form.field("passphraseField")->isVisible());
    QVERIFY(agentNote->isVisible());
    QCOMPARE(agentNote->text(), note);
    QVERIFY(form.keySwitch()->isChecked());
    QVERIFY(!form.keySwitch()->isEnabled());

    // Off again: back to the key, switchable again.
    QTest::mouseClick(form.agentSwitch(), Qt::LeftButton);
    QVERIFY(form.keyField()->isVisible());
    QVERIFY(!password->isVisible());
    QVERIFY(!agentNote->isVisible());
    QVERIFY(form.keySwitch()->isEnabled());
    QTest::mouseClick(form.keySwitch(), Qt::LeftButton);
    QVERIFY(password->isVisible());
    QVERIFY(!form.keyField()->isVisible());

    // The switches' own toggle actions, as assistive technology uses them, do the same.
    QVERIFY(accessibleToggle(form.agentSwitch()));
    QVERIFY(form.agentSwitch()->isChecked());
    QVERIFY(!password->isVisible());
    QVERIFY(agentNote->isVisible());
    QVERIFY(!form.keySwitch()->isEnabled());
    QVERIFY(accessibleToggle(form.agentSwitch()));
    QVERIFY(password->isVisible());
    QVERIFY(form.keySwitch()->isEnabled());
    QVERIFY(accessibleToggle(form.keySwitch()));
    QVERIFY(form.keyField()->isVisible());
    QVERIFY(!password->isVisible());
}

// With the agent chosen nothing typed in the secret boxes is stored; an edited server loses
// the secrets it had, and opening a server without secrets shows the agent chosen.
void TestAddServerScreen::agentChoiceSavesNoSecret_data()
{
    QTest::addColumn<QString>("before"); // "" adds a server

    QTest::newRow("add") << "";
    QTest::newRow("password server") << "password";
    QTest::newRow("key server") << "key";
    QTest::newRow("agent server") << "agent";
}

void TestAddServerScreen::agentChoiceSavesNoSecret()
{
    QFETCH(QString, before);

    Form form;
    QVariant argument;
    if (!before.isEmpty()) {
        core::ServerModel stored = core::ServerModel::create(
            QStringLiteral("db"), QStringLiteral("10.0.0.7"), 22, QStringLiteral("root"));
        stored.id = QStringLiteral("42");
        if (before == QLatin1String("password")) {
            stored.password = awaitTask(
                form.vault->storeCredentials(QStringLiteral("password_42"), QStringLiteral("old")));
        } else if (before == QLatin1String("key")) {
            stored.privateKey = awaitTask(
                form.vault->storeCredentials(QStringLiteral("private_key_42"), sampleKey));
            stored.privateKeyPassphrase = awaitTask(
                form.vault->storeCredentials(QStringLiteral("passphrase_42"), QStringLiteral("x")));
        }
        awaitTask(form.storage->saveServer(stored));
        form.controller->loadServers();
        argument = stored.id;
    }

    form.open(argument);
    QCOMPARE(form.agentSwitch()->isChecked(), before == QLatin1String("agent"));
    QCOMPARE(form.field("passwordField")->isVisible(), before != QLatin1String("agent"));
    if (!form.agentSwitch()->isChecked()) {
        form.type("passwordField", QStringLiteral("typed, then switched away from"));
        QTest::mouseClick(form.agentSwitch(), Qt::LeftButton);
    }
    form.fill(QStringLiteral("agent box"),
              QStringLiteral("10.0.0.9"),
              QStringLiteral("22"),
              QStringLiteral("ops"));
    form.click("saveButton");
    QTRY_VERIFY(form.toaster.last().startsWith(QStringLiteral("Success|")));

    QCOMPARE(form.storage->getAllServers().size(), 1);
    const core::ServerModel saved = form.storage->getAllServers().at(0);
    QCOMPARE(saved.name, QStringLiteral("agent box"));
    QVERIFY(!saved.password);
    QVERIFY(!saved.privateKey);
    QVERIFY(!saved.privateKeyPassphrase);
    QTRY_COMPARE(form.secrets.entries.keys(), QStringList());
}

void TestAddServerScreen::layoutFollowsThePageWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cardWidth");
    QTest::addColumn<bool>("sideBySide");

    QTest::newRow("1280: centred") << 1280 << 600 << true;
    QTest::newRow("801: centred") << 801 << 600 << true;
    QTest::newRow("800: fills") << 800 << 768 << true;
    QTest::newRow("532: fills, still side by side") << 532 << 500 << true;
    QTest::newRow("531: fills, stacked") << 531 << 499 << false;
    QTest::newRow("400: fills, stacked") << 400 << 368 << false;
}

void TestAddServerScreen::layoutFollowsThePageWidth()
{
    QFETCH(int, width);
    QFETCH(int, cardWidth);
    QFETCH(bool, sideBySide);

    Form form;
    AddServerScreen &screen = form.open({}, QSize(width, 1400));
    QTRY_COMPARE(screen.card()->width(), cardWidth);
    // Centred on the page.
    const QRect card(screen.card()->mapTo(&screen, QPoint(0, 0)), screen.card()->size());
    QVERIFY(qAbs(card.left() - (screen.width() - card.right() - 1)) <= 1);
    QCOMPARE(screen.portBesideUsername(), sideBySide);

    QLineEdit *port = form.field("portField");
    QLineEdit *user = form.field("usernameField");
    const QPoint portAt = port->mapTo(&screen, QPoint(0, 0));
    const QPoint userAt = user->mapTo(&screen, QPoint(0, 0));
    if (sideBySide) {
        QCOMPARE(portAt.y(), userAt.y());
        // The user name field is twice as wide as the port.
        QVERIFY(qAbs(user->width() - 2 * port->width()) <= 24);
    } else {
        QVERIFY(userAt.y() > portAt.y() + port->height());
        QCOMPARE(user->width(), port->width());
    }
}

void TestAddServerScreen::saveClosesThePageInTheWindow()
{
    // The real window, router and toasts: a toast left showing by an earlier refusal must not
    // keep the page open after a successful save.
    Form form;
    core::ServiceRegistry registry;
    ui::MainWindow window(registry, ui::AppRoutes());
    core::ServerController controller(*form.storage,
                                      *form.vault,
                                      window.router(),
                                      window.toaster(),
                                      form.dialogs,
                                      [](core::Dialogs &) { return nullptr; });
    auto &routes = window.router().routes();
    routes.setScreen(core::routes::home, [&](const ui::RouteContext &context) {
        return new ui::HomeScreen(controller, context.navigator);
    });
    routes.setScreen(core::routes::addServer, [&](const ui::RouteContext &context) {
        return new AddServerScreen(
            controller, *form.vault, context.navigator, context.toaster, context.argument);
    });
    window.resize(1100, 900);
    window.show();
    window.start(core::routes::home);
    window.router().toNamed(core::routes::addServer);
    auto *screen = qobject_cast<AddServerScreen *>(window.router().currentPage());
    QVERIFY(screen);
    QSignalSpy shown(&window.toaster(), &ui::StatusToaster::shown);

    QTest::mouseClick(child<QPushButton>(*screen, "saveButton"), Qt::LeftButton);
    QVERIFY(window.toaster().isShowing());
    QCOMPARE(shown.last().at(1).toString(), QStringLiteral("Please fill all required fields"));

    QTest::keyClicks(child<QLineEdit>(*screen, "serverNameField"), QStringLiteral("web"));
    QTest::keyClicks(child<QLineEdit>(*screen, "hostField"), QStringLiteral("10.0.0.4"));
    QTest::keyClicks(child<QLineEdit>(*screen, "usernameField"), QStringLiteral("deploy"));
    // Enter in a field saves like the button does.
    QTest::keyClick(child<QLineEdit>(*screen, "usernameField"), Qt::Key_Return);

    QTRY_COMPARE(window.router().stack(), QStringList{core::routes::home});
    QCOMPARE(shown.last().at(0).toString(), QStringLiteral("Success"));
    QCOMPARE(shown.last().at(1).toString(), QStringLiteral("Server added successfully"));
    QVERIFY(window.toaster().isShowing());
    QCOMPARE(controller.servers().size(), 1);
    // The home page shows the new server at once.
    auto *home = qobject_cast<ui::HomeScreen *>(window.router().currentPage());
    QCOMPARE(home->filteredServers().size(), 1);
    // The pages go before the controller they show.
    window.router().closeAll();
}

void TestAddServerScreen::everyButtonHasAName()
{
    Form form;
    AddServerScreen &screen = form.open();
    QCOMPARE(unnamedButtons(screen), QStringList());
}

CORVANE_TEST_MAIN(TestAddServerScreen)
#include "tst_add_server_screen.moc"
