// The add/edit page's flows without the page: the rules of the draft, what a connection test
// logs in with, and the save and test sequences with their toasts, back steps and busy flag.
#include "core/app/failure.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/servers/server_draft.h"
#include "core/servers/server_form.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using namespace corvane::test;

namespace {

ServerDraft typed(const QString &host = QStringLiteral("10.0.0.4"),
                  const QString &user = QStringLiteral("deploy"))
{
    ServerDraft draft;
    draft.name = QStringLiteral("web");
    draft.host = host;
    draft.port = QStringLiteral("2222");
    draft.username = user;
    draft.password = QStringLiteral("s3cret");
    return draft;
}

// "position|role|title|message" of each toast, in order.
QStringList shown(const RecordingToaster &toaster)
{
    QStringList lines;
    for (const Toast &toast : toaster.toasts) {
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(toast.position == Toast::Position::Top ? u"top" : u"bottom")
                     .arg(int(toast.role))
                     .arg(toast.title, toast.message);
    }
    return lines;
}

// Each line starts with its expected start: failure texts of the system end differently.
bool startWith(const QStringList &lines, const QStringList &starts)
{
    if (lines.size() != starts.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(starts[i]))
            return false;
    }
    return true;
}

QStringList busyChanges(const QSignalSpy &spy)
{
    QStringList changes;
    for (const QList<QVariant> &change : spy)
        changes << (change.at(0).toBool() ? QStringLiteral("busy") : QStringLiteral("idle"));
    return changes;
}

const QString topNeutral = QStringLiteral("top|%1|").arg(int(Toast::Role::Neutral));
const QString bottomSuccess = QStringLiteral("bottom|%1|").arg(int(Toast::Role::Success));
const QString bottomError = QStringLiteral("bottom|%1|").arg(int(Toast::Role::Error));

// The services the form runs on: a store in a temporary folder, an in-memory keyring and
// recording ports; connection tests get no SSH service unless one is given.
struct Services
{
    Services()
    {
        store = awaitTask(PreferenceStore::open(dir.filePath(QStringLiteral("data/store.json"))));
        storage = std::make_unique<StorageService>(*store, dir.path());
        vault = std::make_unique<EncryptionService>(secrets, QStringLiteral("key text"));
        controller = std::make_unique<ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [](Dialogs &) {
                return std::unique_ptr<SSHService>();
            });
    }

    std::unique_ptr<ServerForm> form(bool editMode, std::optional<ServerModel> record = {})
    {
        return std::make_unique<ServerForm>(
            *controller, *vault, navigator, toaster, editMode, std::move(record));
    }

    // The next disk write of the store fails: its folder can no longer be made.
    void breakTheStore()
    {
        QDir(dir.filePath(QStringLiteral("data"))).removeRecursively();
        QFile blocker(dir.filePath(QStringLiteral("data")));
        blocker.open(QIODevice::WriteOnly);
    }

    QStringList backSteps() const
    {
        QStringList backs;
        for (const auto &step : navigator.steps) {
            if (step.kind == QStringLiteral("back"))
                backs << step.argument.toString();
        }
        return backs;
    }

    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<StorageService> storage;
    MemorySecureStore secrets;
    std::unique_ptr<EncryptionService> vault;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    std::unique_ptr<ServerController> controller;
};

} // namespace

class TestServerForm final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portRulesOfSaveAndTest_data();
    void portRulesOfSaveAndTest();
    void testLogsInWithWhatTheSwitchSays_data();
    void testLogsInWithWhatTheSwitchSays();
    void saveFlow_data();
    void saveFlow();
    void agentChoiceLeavesNoSecret_data();
    void agentChoiceLeavesNoSecret();
    void saveDismissesAShowingToastFirst();
    void saveOutlivesItsForm();
    void connectionTestFlow_data();
    void connectionTestFlow();
};

void TestServerForm::portRulesOfSaveAndTest_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<int>("testPort");

    QTest::newRow("22") << "22" << true << 22;
    QTest::newRow("1") << "1" << true << 1;
    QTest::newRow("65535") << "65535" << true << 65535;
    QTest::newRow("0") << "0" << false << 0;
    QTest::newRow("65536") << "65536" << false << 65536;
    QTest::newRow("22a") << "22a" << false << 22;
    QTest::newRow("empty") << "" << false << 22;
    QTest::newRow("negative") << "-22" << false << -22;
}

void TestServerForm::portRulesOfSaveAndTest()
{
    QFETCH(QString, port);
    QFETCH(bool, saves);
    QFETCH(int, testPort);

    ServerDraft draft;
    draft.name = QStringLiteral("n");
    draft.host = QStringLiteral("h");
    draft.username = QStringLiteral("u");
    draft.port = port;
    QCOMPARE(!draft.saveProblem().has_value(), saves);
    // A connection test takes any number as it is and falls back to 22 for anything else.
    QVERIFY(!draft.testProblem());
    QCOMPARE(draft.testPort(), testPort);
    QCOMPARE(draft.testParams().port, testPort);
}

void TestServerForm::testLogsInWithWhatTheSwitchSays_data()
{
    QTest::addColumn<bool>("useKey");
    QTest::addColumn<bool>("useAgent");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("expected"); // password|key|passphrase, "-" for none

    QTest::newRow("password, key fields ignored") << false << false << "phrase"
                                                  << " pw |-|-";
    QTest::newRow("key with passphrase") << true << false << "phrase"
                                         << "-|KEY|phrase";
    QTest::newRow("key, empty passphrase is none") << true << false << ""
                                                   << "-|KEY|-";
    // Neither secret is what sends the login to the agent.
    QTest::newRow("agent, password typed ignored") << false << true << "phrase"
                                                   << "-|-|-";
    QTest::newRow("agent wins over the key switch") << true << true << "phrase"
                                                    << "-|-|-";
}

void TestServerForm::testLogsInWithWhatTheSwitchSays()
{
    QFETCH(bool, useKey);
    QFETCH(bool, useAgent);
    QFETCH(QString, passphrase);
    QFETCH(QString, expected);

    ServerDraft draft = typed(QStringLiteral(" host "), QStringLiteral(" user "));
    draft.useKey = useKey;
    draft.useAgent = useAgent;
    draft.password = QStringLiteral(" pw ");
    draft.privateKey = QStringLiteral("KEY");
    draft.passphrase = passphrase;

    const ConnectionParams params = draft.testParams();
    // Tested exactly as typed: nothing is trimmed before it is saved.
    QCOMPARE(params.host, QStringLiteral(" host "));
    QCOMPARE(params.username, QStringLiteral(" user "));
    QCOMPARE(params.port, 2222);
    const auto text
        = [](const std::optional<QString> &value) { return value ? *value : QStringLiteral("-"); };
    QCOMPARE(text(params.password) + u'|' + text(params.privateKey) + u'|'
                 + text(params.passphrase),
             expected);
}

void TestServerForm::saveFlow_data()
{
    QTest::addColumn<bool>("editMode");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QStringList>("backs");
    QTest::addColumn<QStringList>("busy");

    const QStringList busyThenIdle{"busy", "idle"};
    // The controller's status at the top, then the page's own at the bottom; the
    // controller's back step closes the page, the page's own says it saved.
    QTest::newRow("add") << false << ""
                         << QStringList{topNeutral + "Success|Server added successfully",
                                        bottomSuccess + "Success|Server added successfully"}
                         << QStringList{"", "true"} << busyThenIdle;
    QTest::newRow("update") << true << ""
                            << QStringList{topNeutral + "Success|Server updated successfully",
                                           bottomSuccess + "Success|Server updated successfully"}
                            << QStringList{"", "true"} << busyThenIdle;
    QTest::newRow("refused before anything")
        << false << "no name" << QStringList{bottomError + "Error|Please fill all required fields"}
        << QStringList() << QStringList();
    QTest::newRow("keyring refuses the secret")
        << false << "vault"
        << QStringList{bottomError
                       + "Error|Failed to save server: Exception: Secure store unavailable"}
        << QStringList() << busyThenIdle;
    // The controller has said why; the page adds nothing and stays open.
    QTest::newRow("store cannot be written")
        << true << "store" << QStringList{topNeutral + "Error|Failed to update server: Exception: "}
        << QStringList() << busyThenIdle;
}

void TestServerForm::saveFlow()
{
    QFETCH(bool, editMode);
    QFETCH(QString, fault);
    QFETCH(QStringList, toasts);
    QFETCH(QStringList, backs);
    QFETCH(QStringList, busy);

    Services services;
    std::optional<ServerModel> record;
    if (editMode) {
        record = ServerModel::create(
            QStringLiteral("old"), QStringLiteral("10.0.0.7"), 22, QStringLiteral("root"));
        awaitTask(services.storage->saveServer(*record));
        services.controller->loadServers();
    }
    ServerDraft draft = typed();
    if (fault == QLatin1String("no name"))
        draft.name.clear();
    else if (fault == QLatin1String("vault"))
        services.secrets.failing = true;
    else if (fault == QLatin1String("store"))
        services.breakTheStore();
    auto form = services.form(editMode, record);
    QSignalSpy busySpy(form.get(), &ServerForm::isBusyChanged);

    awaitTask(form->save(draft));

    const QStringList lines = shown(services.toaster);
    QVERIFY2(startWith(lines, toasts), qPrintable(lines.join(u'\n')));
    QCOMPARE(services.backSteps(), backs);
    QCOMPARE(busyChanges(busySpy), busy);
    QVERIFY(!form->isBusy());
    const bool saved = fault.isEmpty();
    QCOMPARE(services.controller->servers().size(), editMode || saved ? 1 : 0);
    if (!saved)
        return;
    const ServerModel server = services.controller->servers().at(0);
    QCOMPARE(server.name, QStringLiteral("web"));
    QCOMPARE(server.port, 2222);
    if (record) {
        QCOMPARE(server.id, record->id);
        QCOMPARE(server.createdAt.toString(), record->createdAt.toString());
    }
    services.secrets.failing = false;
    QCOMPARE(awaitTask(services.vault->getCredentials(QStringLiteral("password_") + server.id)),
             std::optional<QString>(QStringLiteral("s3cret")));
}

// Saving with the agent chosen stores no secret, and an edited server loses the ones it had,
// on the record and in the vault, whatever else the form still holds.
void TestServerForm::agentChoiceLeavesNoSecret_data()
{
    QTest::addColumn<QString>("before"); // the record's kind of login, "" to add a server
    QTest::addColumn<bool>("usesAgentBefore");

    QTest::newRow("add") << "" << false;
    QTest::newRow("edit a password server") << "password" << false;
    QTest::newRow("edit a key server") << "key" << false;
    QTest::newRow("edit an agent server") << "agent" << true;
}

void TestServerForm::agentChoiceLeavesNoSecret()
{
    QFETCH(QString, before);
    QFETCH(bool, usesAgentBefore);

    Services services;
    std::optional<ServerModel> record;
    if (!before.isEmpty()) {
        record = ServerModel::create(
            QStringLiteral("old"), QStringLiteral("10.0.0.7"), 22, QStringLiteral("root"));
        const QString id = record->id;
        if (before == QLatin1String("password")) {
            record->password = awaitTask(services.vault->storeCredentials(
                QStringLiteral("password_") + id, QStringLiteral("old pw")));
        } else if (before == QLatin1String("key")) {
            record->privateKey = awaitTask(services.vault->storeCredentials(
                QStringLiteral("private_key_") + id, QStringLiteral("OLD KEY")));
            record->privateKeyPassphrase = awaitTask(services.vault->storeCredentials(
                QStringLiteral("passphrase_") + id, QStringLiteral("old")));
        }
        awaitTask(services.storage->saveServer(*record));
        services.controller->loadServers();
    }
    auto form = services.form(record.has_value(), record);
    QCOMPARE(form->recordUsesAgent(), usesAgentBefore);
    ServerDraft draft = typed();
    draft.useKey = true;
    draft.useAgent = true;
    draft.privateKey = QStringLiteral("NEW KEY");
    draft.passphrase = QStringLiteral("new");

    awaitTask(form->save(draft));

    QCOMPARE(services.backSteps(), (QStringList{"", "true"}));
    QCOMPARE(services.controller->servers().size(), 1);
    const ServerModel saved = services.controller->servers().at(0);
    if (record)
        QCOMPARE(saved.id, record->id);
    QCOMPARE(saved.name, QStringLiteral("web"));
    QVERIFY(!saved.password);
    QVERIFY(!saved.privateKey);
    QVERIFY(!saved.privateKeyPassphrase);
    const ServerModel stored = services.storage->getServer(saved.id);
    QVERIFY(!stored.password && !stored.privateKey && !stored.privateKeyPassphrase);
    QCOMPARE(services.secrets.entries.keys(), QStringList());
    // Opened again, the page shows the agent chosen.
    QVERIFY(services.form(true, stored)->recordUsesAgent());
}

// A toast left showing by an earlier refusal would take the controller's back step for
// itself and leave the page open: the save puts it away first.
void TestServerForm::saveDismissesAShowingToastFirst()
{
    Services services;
    services.toaster.showing = true;
    auto form = services.form(false);

    awaitTask(form->save(typed()));

    QCOMPARE(services.toaster.dismissals, 1);
    QVERIFY(!services.toaster.showing);
    QCOMPARE(services.backSteps(), (QStringList{"", "true"}));
}

// Saving closes the page that owns the form; the flow must finish on the services alone.
void TestServerForm::saveOutlivesItsForm()
{
    Services services;
    auto form = services.form(false);
    QSignalSpy busySpy(form.get(), &ServerForm::isBusyChanged);
    auto saving = form->save(typed());
    // The store writes on its own thread: the save is suspended there now.
    QCOMPARE(busyChanges(busySpy), QStringList{"busy"});
    form.reset();

    awaitTask(std::move(saving));

    QCOMPARE(services.controller->servers().size(), 1);
    QCOMPARE(services.backSteps(), (QStringList{"", "true"}));
    QCOMPARE(services.toaster.last(), QStringLiteral("Success|Server added successfully"));
}

void TestServerForm::connectionTestFlow_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QStringList>("busy");

    const QString missing = bottomError + "Error|Please fill host and username fields";
    QTest::newRow("no host") << ""
                             << "u" << QStringList{missing} << QStringList();
    QTest::newRow("no user") << "h"
                             << "" << QStringList{missing} << QStringList();
    // The controller reports the outcome; the page only shows it is busy meanwhile.
    QTest::newRow("runs the controller's test")
        << "127.0.0.1"
        << "u" << QStringList{topNeutral + "Error|Connection failed: Exception: No SSH service"}
        << QStringList{"busy", "idle"};
}

void TestServerForm::connectionTestFlow()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QStringList, toasts);
    QFETCH(QStringList, busy);

    Services services;
    auto form = services.form(false);
    QSignalSpy busySpy(form.get(), &ServerForm::isBusyChanged);
    QSignalSpy testing(services.controller.get(), &ServerController::isTestingChanged);

    awaitTask(form->testConnection(typed(host, user)));

    const QStringList lines = shown(services.toaster);
    QVERIFY2(startWith(lines, toasts), qPrintable(lines.join(u'\n')));
    QCOMPARE(busyChanges(busySpy), busy);
    QCOMPARE(testing.count(), busy.size());
    QVERIFY(services.navigator.steps.isEmpty());
    QVERIFY(services.storage->getAllServers().isEmpty());
    QVERIFY(services.secrets.entries.isEmpty());
}

CORVANE_TEST_MAIN(TestServerForm)
#include "tst_server_form.moc"
