// The server screens against the real test sshd and the fake account backend: connection
// tests from the form, and a server's whole life (add, test, edit, search, delete) through
// the screens while the backend answers, fails, talks nonsense or hangs.
#include "core/app/route_names.h"
#include "core/servers/server_connector.h"
#include "core/sync/backend_client.h"
#include "server_screens_fixture.h"
#include "support/fake_backend.h"
#include "support/ssh_agent_process.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "ui/home/home_screen.h"
#include "ui/home/home_sidebar.h"
#include "ui/servers/add_server_screen.h"
#include "ui/servers/server_list.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/nav_item.h"
#include "ui/widgets/prompt_dialog.h"
#include "ui/widgets/search_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <nlohmann/json.hpp>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

// The fixture's controller, but over a store that mirrors to the fake backend.
struct Synced
{
    // Builds the parts in dependency order: the store, then the session grant, then the client,
    // storage, vault and SSH settings, and last the controller that uses all of them.
    explicit Synced(FakeBackend &backend)
    {
        // awaitTask blocks on the asynchronous open. The store file sits in this instance's own
        // temporary directory, so each row gets a fresh file.
        store = awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        // The session is put into the same secret store that the client and storage are given
        // below, before either of them is built.
        backend.grantSession(secrets);
        // Short, so a hanging backend is given up on quickly; the flows must not wait for it.
        client = std::make_unique<core::BackendClient>(secrets, backend.baseUrl(), 700ms);
        storage = std::make_unique<core::StorageService>(*store, dir.path(), client.get(), secrets);
        vault = std::make_unique<core::EncryptionService>(secrets, ServerScreensFixture::keyText);
        // Both known-hosts files point into the temporary directory, so host keys accepted during
        // one row stay in that row's directory.
        ssh.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        ssh.userKnownHostsFile = dir.filePath(QStringLiteral("user_known_hosts"));
        // The factory builds one SSHService per request from the dialogs it is handed and this
        // object's ssh settings. It captures this, so the Synced must outlive the controller.
        controller = std::make_unique<core::ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [this](core::Dialogs &asked) {
                return std::make_unique<core::SSHService>(asked, ssh);
            });
    }

    // Members are destroyed in reverse order: the controller goes first, storage before the client
    // it uses, and the directory last, after everything that wrote into it.
    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    MemorySecureStore secrets;
    std::unique_ptr<core::BackendClient> client;
    std::unique_ptr<core::StorageService> storage;
    std::unique_ptr<core::EncryptionService> vault;
    core::SshSettings ssh;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    std::unique_ptr<core::ServerController> controller;
};

// Records the route on the navigator before building the screen. An empty argument opens a blank
// form; the edit step below passes the server id instead.
std::unique_ptr<ui::AddServerScreen> openForm(core::ServerController &controller,
                                              core::EncryptionService &vault,
                                              RecordingNavigator &navigator,
                                              RecordingToaster &toaster,
                                              const QVariant &argument = {})
{
    navigator.toNamed(core::routes::addServer, argument);
    auto form
        = std::make_unique<ui::AddServerScreen>(controller, vault, navigator, toaster, argument);
    form->resize(900, 1200);
    form->show();
    // A form that never gets exposed only produces a warning here, and the test carries on.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("The form was not shown");
    return form;
}

// Replaces a field's whole content through real key events. Select-all and one Backspace clear the
// field, then the text is typed one key at a time, so the form sees the same edits a user would
// make.
void type(const QWidget &form, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(form, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void click(const QWidget &form, const char *name)
{
    QTest::mouseClick(child<QPushButton>(form, name), Qt::LeftButton);
}

// Collects the names of the backend items whose type is "server", in stored order.
QStringList backendNames(const FakeBackend &backend)
{
    QStringList names;
    for (const json &item : backend.items) {
        // value() with a default makes an item without a "type" key count as not a server instead
        // of throwing. For server items, at() requires data.name to be present.
        if (item.value("type", std::string()) == "server")
            names << QString::fromStdString(item.at("data").at("name").get<std::string>());
    }
    return names;
}

} // namespace

// Uses the test servers and a private ssh-agent, both set up once for the whole case. Each
// connection row sets SSH_AUTH_SOCK itself, and cleanup restores it after every row.
class TestServerScreensLive final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void connectionTestFromTheForm_data();
    void connectionTestFromTheForm();
    void serverLifeThroughTheScreens_data();
    void serverLifeThroughTheScreens();

private:
    std::optional<TestServers> m_servers;
    std::unique_ptr<ui::ThemeApplier> m_theme;
    QTemporaryDir m_agentDir;
    std::unique_ptr<SshAgentProcess> m_agent;
    // Whether the variable was set is kept separately from its value, so an unset variable is
    // restored as unset rather than as an empty one.
    QByteArray m_outerAgentSocket;
    bool m_hadOuterAgent = false;
};

void TestServerScreensLive::initTestCase()
{
    QVERIFY_THROWS_NO_EXCEPTION(m_servers.emplace(TestServers::load()));
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
    m_hadOuterAgent = qEnvironmentVariableIsSet("SSH_AUTH_SOCK");
    m_outerAgentSocket = qgetenv("SSH_AUTH_SOCK");
    // The agent runs in its own temporary directory and is loaded with id_ed25519, the key the
    // "key" row also uses without a passphrase.
    QVERIFY_THROWS_NO_EXCEPTION(m_agent = std::make_unique<SshAgentProcess>(m_agentDir.path()));
    QVERIFY_THROWS_NO_EXCEPTION(m_agent->add(m_servers->keyPath(QStringLiteral("id_ed25519"))));
}

void TestServerScreensLive::cleanup()
{
    // Runs after every row and undoes the SSH_AUTH_SOCK change that connectionTestFromTheForm
    // makes.
    if (m_hadOuterAgent)
        qputenv("SSH_AUTH_SOCK", m_outerAgentSocket);
    else
        qunsetenv("SSH_AUTH_SOCK");
}

// Each row is one way to log in: a password, a pasted key with or without its passphrase, or the
// agent. The toast column is a prefix that the last "Kind|message" toast must start with.
void TestServerScreensLive::connectionTestFromTheForm_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<bool>("withPassphrase");
    QTest::addColumn<bool>("agent"); // the agent switch on, a running agent holding the key
    QTest::addColumn<QString>("toast");

    // The failed text stops where the reason begins, and rows compare prefixes only, so the
    // reason's wording itself is not checked.
    const QString ok = QStringLiteral("Success|Connection successful!");
    // A login that fails shows its reason.
    const QString failed
        = QStringLiteral("Error|Connection failed: Exception: Failed to connect: ");
    QTest::newRow("password") << m_servers->sshPassword() << "" << false << false << ok;
    QTest::newRow("wrong password") << "not-the-password"
                                    << "" << false << false << failed;
    QTest::newRow("key") << ""
                         << "id_ed25519" << false << false << ok;
    QTest::newRow("key with passphrase") << ""
                                         << "id_ed25519_pass" << true << false << ok;
    // The passphrase key is given without its passphrase, and SSH_AUTH_SOCK is unset, so nothing
    // else can log in and the test must fail.
    QTest::newRow("key missing its passphrase") << ""
                                                << "id_ed25519_pass" << false << false << failed;
    // A password typed before switching to the agent is not what logs in.
    QTest::newRow("SSH agent") << "not-the-password"
                               << "" << false << true << ok;
}

void TestServerScreensLive::connectionTestFromTheForm()
{
    QFETCH(QString, password);
    QFETCH(QString, keyName);
    QFETCH(bool, withPassphrase);
    QFETCH(bool, agent);
    QFETCH(QString, toast);

    // Without the agent chosen, no agent either: a refused secret would fall back to it.
    if (agent)
        qputenv("SSH_AUTH_SOCK", QFile::encodeName(m_agent->socketPath()));
    else
        qunsetenv("SSH_AUTH_SOCK");
    // A fresh fixture per row, so the prompt count, toasts, servers and secrets checked at the end
    // belong to this row alone.
    ServerScreensFixture app;
    // One yes, for the single host-key prompt the row expects.
    app.dialogs.hostKeyAnswers = {true};
    auto form = openForm(*app.controller, *app.vault, app.navigator, app.toaster);
    type(*form, "hostField", m_servers->sshHost());
    type(*form, "portField", QString::number(m_servers->sshPort()));
    type(*form, "usernameField", m_servers->sshUser());
    if (keyName.isEmpty()) {
        type(*form, "passwordField", password);
    } else {
        // Key rows switch to key login and paste the key text straight into the multi-line field.
        QTest::mouseClick(child<QAbstractButton>(*form, "keySwitch"), Qt::LeftButton);
        child<QPlainTextEdit>(*form, "privateKeyField")
            ->setPlainText(QString::fromUtf8(m_servers->keyText(keyName)));
        if (withPassphrase)
            type(*form, "passphraseField", m_servers->keyPassphrase());
    }
    // The agent switch is clicked last, after any password was typed; the "SSH agent" row depends
    // on that order.
    if (agent)
        QTest::mouseClick(child<QAbstractButton>(*form, "agentSwitch"), Qt::LeftButton);
    click(*form, "testButton");
    // Checked right after the click, so the test must still be running and the form busy. The
    // 60-second wait that follows allows for a slow sshd.
    QVERIFY(form->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!form->isBusy(), 60000);

    QVERIFY2(app.toaster.last().startsWith(toast), qPrintable(app.toaster.last()));
    // The port as typed reached the server: the host key was asked about for it.
    QCOMPARE(app.dialogs.hostKeyPrompts.size(), 1);
    QCOMPARE(app.dialogs.hostKeyPrompts.first().port, int(m_servers->sshPort()));
    // Testing a connection stores nothing, neither a server record nor any secret.
    QVERIFY(app.storage->getAllServers().empty());
    QVERIFY(app.secrets.entries.isEmpty());
}

// Each row breaks POST /api/user-data in one way. The empty fault leaves the backend answering
// normally.
void TestServerScreensLive::serverLifeThroughTheScreens_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("backend answers") << "";
    QTest::newRow("backend fails") << "500";
    QTest::newRow("backend talks nonsense") << "not json";
    QTest::newRow("backend hangs") << "silent";
}

void TestServerScreensLive::serverLifeThroughTheScreens()
{
    QFETCH(QString, fault);

    FakeBackend backend;
    Synced app(backend);
    app.dialogs.hostKeyAnswers = {true};
    const QString postLine = QStringLiteral("POST /api/user-data");
    // Only the POST line is faulted; other request lines are left as the fake backend answers
    // them.
    if (fault == QLatin1String("500"))
        backend.failWithStatus(postLine, 500);
    else if (fault == QLatin1String("not json"))
        backend.answerNotJson(postLine);
    else if (fault == QLatin1String("silent"))
        backend.neverAnswer(postLine);
    // Only a normally answering backend ends up holding the server. Under every fault, the local
    // add, edit and delete must still succeed.
    const bool answering = fault.isEmpty();

    // Add, after a successful connection test.
    auto form = openForm(*app.controller, *app.vault, app.navigator, app.toaster);
    type(*form, "serverNameField", QStringLiteral("Test SSHD"));
    type(*form, "hostField", m_servers->sshHost());
    type(*form, "portField", QString::number(m_servers->sshPort()));
    type(*form, "usernameField", m_servers->sshUser());
    type(*form, "passwordField", m_servers->sshPassword());
    click(*form, "testButton");
    QTRY_VERIFY_WITH_TIMEOUT(!form->isBusy(), 60000);
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|Connection successful!"));
    click(*form, "saveButton");
    // Thirty seconds is ample even for the hanging backend, because the client gives up after 700
    // ms.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isBusy(), 30000);
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|Server added successfully"));
    QCOMPARE(app.controller->servers().size(), 1);
    // The id of the only server is used again for edit, direct connection and delete.
    const QString id = app.controller->servers().first().id;
    QCOMPARE(backendNames(backend),
             answering ? QStringList{QStringLiteral("Test SSHD")} : QStringList());

    // Edit the name only; the stored password still opens the server.
    form = openForm(*app.controller, *app.vault, app.navigator, app.toaster, id);
    type(*form, "serverNameField", QStringLiteral("Test SSHD renamed"));
    click(*form, "saveButton");
    QTRY_VERIFY_WITH_TIMEOUT(!form->isBusy(), 30000);
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|Server updated successfully"));
    QCOMPARE(app.storage->getServer(id).name, QStringLiteral("Test SSHD renamed"));
    QCOMPARE(backendNames(backend),
             answering ? QStringList{QStringLiteral("Test SSHD renamed")} : QStringList());
    // The local record only marks the password; the mirrored one carries it scrambled, as the
    // vault holds it, though the form sent no password this time.
    QCOMPARE(app.storage->getServer(id).password,
             std::optional<QString>(core::ServerModel::secretMarker));
    // Compares the mirrored password string with the vault's entry stored under "password_"
    // followed by the id.
    if (answering)
        QCOMPARE(QString::fromStdString(
                     backend.items.first().at("data").at("password").get<std::string>()),
                 app.secrets.entries.value(QStringLiteral("password_") + id));
    // The form is dropped first, so the connection below relies only on the stored record and the
    // vault.
    form.reset();
    core::SSHService ssh(app.dialogs, app.ssh);
    QVERIFY_THROWS_NO_EXCEPTION(
        awaitTask(core::connectToServer(ssh, *app.storage, *app.vault, id)));
    awaitTask(ssh.disconnect());

    // Find it on the home screen, then delete it there.
    ui::HomeScreen home(*app.controller, app.navigator);
    home.resize(1280, 900);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    // Typing upper-case "RENAMED" still finds the "renamed" server, so the search must match
    // regardless of case.
    QTest::keyClicks(home.sidebar()->search(), QStringLiteral("RENAMED"));
    ui::ServerList *list = home.sidebar()->list();
    QCOMPARE(list->model()->rowCount(), 1);
    const QModelIndex card = list->model()->index(0, 0);
    // The more button is reached through its rectangle on the list's viewport and clicked at its
    // centre.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->moreButtonRect(card).center());
    QTRY_VERIFY(openPopup());
    QTest::mouseClick(child<ui::NavItem>(*openPopup(), "deleteItem"), Qt::LeftButton);
    ui::PromptDialog *dialog = nullptr;
    // The assignment sits inside the retried condition, so polling continues until the dialog
    // exists and is visible.
    QTRY_VERIFY((dialog = home.findChild<ui::PromptDialog *>()) && dialog->isVisible());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        app.toaster.last(), QStringLiteral("Success|Server deleted successfully"), 30000);
    QVERIFY(app.storage->getAllServers().empty());
    // Deleting also removes the password secret held under this server's id.
    QVERIFY(!app.secrets.entries.contains(QStringLiteral("password_") + id));
    QCOMPARE(home.sidebar()->emptyText(), QStringLiteral("No servers yet"));
    // The backend is empty after the delete in every row; in the fault rows it never held the
    // server.
    QVERIFY(backendNames(backend).isEmpty());
}

// With Q_OBJECT declared in a .cpp file, the generated moc output has to be included after the
// class, which the next line does.
CORVANE_TEST_MAIN(TestServerScreensLive)
#include "tst_server_screens_live.moc"
