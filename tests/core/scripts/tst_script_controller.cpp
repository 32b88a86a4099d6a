/*
 * Drives ScriptController through test doubles: a recording toaster and clipboard, dialogs that
 * answer from preset fields, a FakeUploader that records uploads, and a ManualClock. Templates are
 * stored in a LocalData folder with its secrets. init builds a fresh set before every test, saving
 * one server 'Web' whose id the upload tests pass in. build then creates the controller and keeps
 * a raw pointer to the uploader it hands over. The tests check what the controller shows, stores,
 * copies and uploads for add, update, delete, preview and upload. They also cover the failure
 * paths and a second upload started while one is held open.
 */
#include "core/scripts/script_controller.h"
#include "core/scripts/script_dialogs.h"
#include "core/scripts/script_storage_service.h"
#include "core/scripts/script_uploader.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <deque>

using namespace corvane::core;
using namespace corvane::test;

namespace {

// Signal-only object; FakeUploader waits for opened(), so a test decides when a held upload goes
// on.
class Gate final : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Records every upload; fails when told to, and holds one open until the gate opens.
class FakeUploader final : public ScriptUploader
{
public:
    struct Call
    {
        QString serverId;
        QString path;
        QByteArray content;
    };

    // Records the call before waiting, so a held or failing upload is already counted. After the
    // gate, if one was set, it throws Failure with the preset message or else calls connected. The
    // failed-upload events lack 'Uploading script to server...', which fits connected never being
    // reached on failure.
    QCoro::Task<> upload(ServerModel server,
                         QString path,
                         QByteArray content,
                         std::function<void()> connected) override
    {
        calls.append({server.id, path, content});
        // Read once at the start, so changing gate afterwards does not affect an upload already
        // waiting.
        Gate *held = gate;
        if (held)
            co_await qCoro(held, &Gate::opened);
        if (failure)
            throw Failure(*failure);
        connected();
    }

    // One entry per upload call, in call order.
    QList<Call> calls;
    std::optional<QString> failure;
    Gate *gate = nullptr;
};

// Answers each dialog from the preset fields below and records what the controller passed in.
// Progress messages and closing share one list, so their order can be compared.
class ScriptedScriptDialogs final : public ScriptDialogs
{
public:
    QCoro::Task<bool> confirmDelete(QString title, QString, QString confirm, QString) override
    {
        // Only the title and the confirm label are recorded, joined by '|', for example 'Delete
        // Script|Delete'.
        asked.append(title + QLatin1Char('|') + confirm);
        co_return confirmAnswer;
    }
    QCoro::Task<bool> showPreview(QString script) override
    {
        previews.append(script);
        co_return copyPreview;
    }
    void showProgress(QString message) override { events.append(message); }
    void closeProgress() override { events.append(QStringLiteral("closed")); }
    QCoro::Task<UploadChoice> showUploaded(ScriptUploadResult result) override
    {
        results.append(result);
        co_return choice;
    }

    QStringList asked;
    bool confirmAnswer = false;
    QStringList previews;
    bool copyPreview = false;
    QStringList events;
    QList<ScriptUploadResult> results;
    UploadChoice choice = UploadChoice::close;
};

// Has a token but no id or createdAt; addScript fills those in.
ScriptTemplateModel draft(const QString &name = QStringLiteral("My App"))
{
    ScriptTemplateModel script;
    script.name = name;
    script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
    script.githubToken = QStringLiteral("ghp_tok");
    script.serverType = QStringLiteral("nodejs");
    script.deployPath = QStringLiteral("/var/www/shop");
    return script;
}

} // namespace

// Needed so UploadChoice can be a QTest data column.
Q_DECLARE_METATYPE(ScriptDialogs::UploadChoice)

class TestScriptController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void initLoadsTheSavedTemplates();
    void addStampsIdAndTimeAndSaves();
    void failedAddIsReportedAndKept();
    void updateReplacesTheEntry();
    void updateOfAnUnknownTemplateSavesNothing();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void previewMasksAndCopyTakesTheToken_data();
    void previewMasksAndCopyTakesTheToken();
    void uploadOffersTheCommand_data();
    void uploadOffersTheCommand();
    void failedUploadsAreReported_data();
    void failedUploadsAreReported();
    void secondUploadIsIgnoredWhileOneRuns();

private:
    void build();
    QString documents() const { return m_data->dir.filePath(QStringLiteral("Documents")); }

    // Recreated in every init, so each test gets an empty folder and its own storage and secrets;
    // documents() lies inside it.
    std::unique_ptr<LocalData> m_data;
    RecordingToaster m_toaster;
    ScriptedScriptDialogs m_scriptDialogs;
    RecordingClipboard m_clipboard;
    // Shared with the controller. Time stands still unless a test calls advance, so ids and
    // timestamps are predictable.
    std::shared_ptr<ManualClock> m_clock;
    // Non-owning: the controller owns the uploader, so this stays valid only until m_controller is
    // reset or rebuilt.
    FakeUploader *m_uploader = nullptr;
    // Filled by the shortcut callback that build hands to the controller.
    QList<ShortcutModel> m_shortcuts;
    QString m_serverId;
    std::unique_ptr<ScriptController> m_controller;
};

void TestScriptController::init()
{
    m_data = std::make_unique<LocalData>();
    m_clock = std::make_shared<ManualClock>();
    // The doubles are members reused across tests, so their records and preset answers are reset
    // here.
    m_toaster = {};
    m_scriptDialogs = {};
    m_clipboard = {};
    m_shortcuts.clear();
    ServerModel server;
    server.id = QStringLiteral("1700000000100");
    server.name = QStringLiteral("Web");
    server.host = QStringLiteral("127.0.0.1");
    server.username = QStringLiteral("deploy");
    server.createdAt = IsoDateTime::now(*m_clock);
    // Saved before build, so uploads can find the server by m_serverId; its name 'Web' shows up in
    // the upload result.
    awaitTask(m_data->storage->saveServer(server));
    m_serverId = server.id;
    build();
}

void TestScriptController::build()
{
    auto uploader = std::make_unique<FakeUploader>();
    m_uploader = uploader.get();
    // The storage service gets no backend client, so templates go only to files and secrets under
    // documents().
    m_controller = std::make_unique<ScriptController>(
        ScriptController::Ports{m_toaster, m_scriptDialogs, m_clipboard},
        std::make_unique<ScriptStorageService>(documents(), m_data->secrets, nullptr),
        *m_data->storage,
        std::move(uploader),
        [this](ShortcutModel shortcut) { m_shortcuts.append(shortcut); },
        m_clock);
}

void TestScriptController::cleanup()
{
    // The controller goes first, since it was built on m_data's storage and secrets.
    m_controller.reset();
    m_data.reset();
}

void TestScriptController::initLoadsTheSavedTemplates()
{
    // A second service on the same folder saves the template without the controller, as an earlier
    // session would.
    ScriptStorageService storage(documents(), m_data->secrets, nullptr);
    ScriptTemplateModel saved = draft();
    saved.id = QStringLiteral("1700000000001");
    awaitTask(storage.saveScript(saved));

    QSignalSpy loading(m_controller.get(), &ScriptController::isLoadingChanged);
    m_controller->onInit();
    // onInit is not awaited, so the test polls until loading ends. The spy then shows two changes:
    // on, then off.
    QTRY_VERIFY(!m_controller->isLoading());
    QCOMPARE(m_controller->scripts().size(), 1);
    QCOMPARE(m_controller->scripts()[0].githubToken, saved.githubToken);
    QCOMPARE(loading.size(), 2);
    QVERIFY(m_toaster.toasts.isEmpty());
}

void TestScriptController::addStampsIdAndTimeAndSaves()
{
    ScriptTemplateModel script = draft();
    QVERIFY(awaitTask(m_controller->addScript(script)));
    QVERIFY(!m_controller->isLoading());
    QCOMPARE(m_controller->scripts().size(), 1);
    const ScriptTemplateModel &added = m_controller->scripts()[0];
    // The id is the clock's milliseconds as text, so two adds at the same instant would share an
    // id; tests that add twice advance the clock.
    QCOMPARE(added.id, std::optional<QString>(QString::number(m_clock->currentMSecsSinceEpoch())));
    QCOMPARE(added.createdAt, IsoDateTime::now(*m_clock));
    script.id = added.id;
    script.createdAt = added.createdAt;
    // Apart from id and createdAt, the stored template equals what was passed in, token included.
    QCOMPARE(added, script);
    // The form announces success, not the controller.
    QVERIFY(m_toaster.toasts.isEmpty());

    // Read back through a fresh service, so this checks the files and secrets rather than the
    // controller's list.
    ScriptStorageService storage(documents(), m_data->secrets, nullptr);
    QCOMPARE(awaitTask(storage.loadTemplates()), QList<ScriptTemplateModel>{added});
}

void TestScriptController::failedAddIsReportedAndKept()
{
    // addScript will take the current milliseconds as its id, so a directory at that file's path
    // makes the write fail.
    const QString id = QString::number(m_clock->currentMSecsSinceEpoch());
    QVERIFY(
        QDir().mkpath(documents() + QStringLiteral("/scripts/") + id + QStringLiteral(".json")));
    QVERIFY(!awaitTask(m_controller->addScript(draft())));
    // The template stays in the list even though saving failed.
    QCOMPARE(m_controller->scripts().size(), 1);
    QVERIFY(!m_controller->isLoading());
    // Toasts are compared as title|message; the message carries the exception text after
    // 'Exception: '.
    QVERIFY2(m_toaster.last().startsWith(QStringLiteral("Error|Failed to add script: Exception: ")),
             qPrintable(m_toaster.last()));
    QCOMPARE(m_toaster.toasts.last().role, Toast::Role::Error);
}

void TestScriptController::updateReplacesTheEntry()
{
    QVERIFY(awaitTask(m_controller->addScript(draft(QStringLiteral("First")))));
    // Five milliseconds later, so the second template gets a different id.
    m_clock->advance(5);
    QVERIFY(awaitTask(m_controller->addScript(draft(QStringLiteral("Second")))));
    ScriptTemplateModel changed = m_controller->scripts()[0];
    changed.branch = QStringLiteral("release");
    // Clearing the token also goes through an update.
    changed.githubToken.reset();
    QVERIFY(awaitTask(m_controller->updateScript(changed)));
    QCOMPARE(m_controller->scripts().size(), 2);
    // Replaced in place at index 0; the second template keeps its position.
    QCOMPARE(m_controller->scripts()[0], changed);
    QCOMPARE(m_controller->scripts()[1].name, QStringLiteral("Second"));

    ScriptStorageService storage(documents(), m_data->secrets, nullptr);
    const auto stored = awaitTask(storage.loadTemplates());
    QCOMPARE(stored.size(), 2);
    // The reloaded copy equals changed, so the cleared token is not read back.
    QVERIFY(stored.contains(changed));
}

void TestScriptController::updateOfAnUnknownTemplateSavesNothing()
{
    ScriptTemplateModel stranger = draft();
    stranger.id = QStringLiteral("1700000000555");
    // An id the controller does not know returns false and writes no file, although the template
    // itself is valid.
    QVERIFY(!awaitTask(m_controller->updateScript(stranger)));
    QVERIFY(m_controller->scripts().isEmpty());
    QVERIFY(!QFile::exists(documents() + QStringLiteral("/scripts/1700000000555.json")));
    QVERIFY(m_toaster.last().startsWith(QStringLiteral("Error|Failed to update script: ")));
}

void TestScriptController::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("delete") << true;
    QTest::newRow("cancel") << false;
}

void TestScriptController::deleteAsksFirst()
{
    QFETCH(bool, confirmed);
    QVERIFY(awaitTask(m_controller->addScript(draft())));
    // The id stamped by addScript, used for both the file name and the token key.
    const QString id = *m_controller->scripts()[0].id;
    m_scriptDialogs.confirmAnswer = confirmed;
    awaitTask(m_controller->deleteScript(id));

    // The question is asked once, whichever answer comes back.
    QCOMPARE(m_scriptDialogs.asked, QStringList{QStringLiteral("Delete Script|Delete")});
    QCOMPARE(m_controller->scripts().isEmpty(), confirmed);
    QCOMPARE(
        QFile::exists(documents() + QStringLiteral("/scripts/") + id + QStringLiteral(".json")),
        !confirmed);
    // The token saved by addScript is removed only together with the file.
    QCOMPARE(m_data->secrets.entries.contains(ScriptStorageService::tokenKey(id)), !confirmed);
    if (confirmed)
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Script deleted successfully"));
    else
        QVERIFY(m_toaster.toasts.isEmpty());
}

void TestScriptController::previewMasksAndCopyTakesTheToken_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("copy") << true;
    QTest::newRow("close") << false;
}

void TestScriptController::previewMasksAndCopyTakesTheToken()
{
    QFETCH(bool, copy);
    m_scriptDialogs.copyPreview = copy;
    // The preview shows the token as dots. The unmasked script reaches only the clipboard, and
    // only when the dialog answers copy.
    awaitTask(m_controller->viewScriptContent(draft()));
    QCOMPARE(m_scriptDialogs.previews.size(), 1);
    QVERIFY(m_scriptDialogs.previews[0].contains(QStringLiteral("DEPLOY_TOKEN=\"•••••••\"")));
    QVERIFY(!m_scriptDialogs.previews[0].contains(QStringLiteral("ghp_tok")));
    if (copy) {
        QVERIFY(m_clipboard.content.contains(QStringLiteral("DEPLOY_TOKEN=\"ghp_tok\"")));
        QCOMPARE(m_toaster.last(), QStringLiteral("Copied|Script copied to clipboard"));
    } else {
        QVERIFY(m_clipboard.content.isEmpty());
        QVERIFY(m_toaster.toasts.isEmpty());
    }
}

void TestScriptController::uploadOffersTheCommand_data()
{
    QTest::addColumn<ScriptDialogs::UploadChoice>("choice");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("shortcut");
    // The remote path comes from the name: 'My App' becomes my_app_deploy.sh under
    // ~/.cache/corvane/deploy, and the command runs that file with bash.
    const QString command = QStringLiteral("bash ~/.cache/corvane/deploy/my_app_deploy.sh");
    // Close leaves the clipboard empty and expects an empty last toast.
    QTest::newRow("close") << ScriptDialogs::UploadChoice::close << QString() << QString() << false;
    QTest::newRow("copy command") << ScriptDialogs::UploadChoice::copyCommand << command
                                  << QStringLiteral("Copied|Command copied to clipboard") << false;
    QTest::newRow("create shortcut")
        << ScriptDialogs::UploadChoice::createShortcut << QString()
        << QStringLiteral("Shortcut Created|Deploy script shortcut created successfully") << true;
}

void TestScriptController::uploadOffersTheCommand()
{
    QFETCH(ScriptDialogs::UploadChoice, choice);
    QFETCH(QString, clipboard);
    QFETCH(QString, toast);
    QFETCH(bool, shortcut);
    m_scriptDialogs.choice = choice;
    ScriptTemplateModel script = draft();
    script.name = QStringLiteral("My App");
    // A non-ASCII path checks that the uploaded bytes are UTF-8: é must arrive as C3 A9.
    script.deployPath = QStringLiteral("/srv/café");

    QSignalSpy running(m_controller.get(), &ScriptController::isRunningChanged);
    awaitTask(m_controller->uploadAndRunScript(script, m_serverId));
    // Two changes of isRunning: on, then off.
    QCOMPARE(running.size(), 2);
    QVERIFY(!m_controller->isRunning());

    // On failure the last toast is printed, since it explains why no upload was made.
    QVERIFY2(m_uploader->calls.size() == 1, qPrintable(m_toaster.last()));
    const FakeUploader::Call &call = m_uploader->calls[0];
    QCOMPARE(call.serverId, m_serverId);
    QCOMPARE(call.path, QStringLiteral("~/.cache/corvane/deploy/my_app_deploy.sh"));
    // UTF-8, token included.
    QVERIFY(call.content.contains("DEPLOY_PATH=\"/srv/caf\xc3\xa9\""));
    QVERIFY(call.content.contains("DEPLOY_TOKEN=\"ghp_tok\""));
    // Progress order: connecting, then uploading once connected is called, then closing.
    QCOMPARE(m_scriptDialogs.events,
             (QStringList{"Connecting to server...", "Uploading script to server...", "closed"}));
    QCOMPARE(m_scriptDialogs.results.size(), 1);
    QCOMPARE(m_scriptDialogs.results[0].command,
             QStringLiteral("bash ~/.cache/corvane/deploy/my_app_deploy.sh"));
    QCOMPARE(m_scriptDialogs.results[0].remotePath,
             QStringLiteral("~/.cache/corvane/deploy/my_app_deploy.sh"));
    QCOMPARE(m_scriptDialogs.results[0].serverName, QStringLiteral("Web"));

    QCOMPARE(m_clipboard.content, clipboard);
    QCOMPARE(m_toaster.last(), toast);
    // Only createShortcut passes a shortcut to the callback.
    QCOMPARE(m_shortcuts.size(), shortcut ? 1 : 0);
    if (shortcut) {
        const ShortcutModel &made = m_shortcuts[0];
        QCOMPARE(made.name, QStringLiteral("My App"));
        QCOMPARE(made.command, QStringLiteral("bash ~/.cache/corvane/deploy/my_app_deploy.sh"));
        QCOMPARE(made.category, QStringLiteral("Custom"));
        QVERIFY(!made.description);
        QCOMPARE(made.order, 0);
        QCOMPARE(made.id, QString::number(m_clock->currentMSecsSinceEpoch()));
    }
}

void TestScriptController::failedUploadsAreReported_data()
{
    QTest::addColumn<QString>("serverId");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("events");
    // An unknown server id fails before any progress is shown, so its row expects no events. A
    // failing upload shows connecting and then closes.
    QTest::newRow("unknown server") << QStringLiteral("404") << QString() << QStringList();
    QTest::newRow("upload fails") << QString() << QStringLiteral("Cannot open /tmp/x: denied")
                                  << QStringList{"Connecting to server...", "closed"};
}

void TestScriptController::failedUploadsAreReported()
{
    QFETCH(QString, serverId);
    QFETCH(QString, failure);
    QFETCH(QStringList, events);
    // Rows with an empty failure leave the uploader succeeding, so only the server lookup can
    // fail.
    if (!failure.isEmpty())
        m_uploader->failure = failure;
    // An empty serverId column means the server saved in init.
    awaitTask(
        m_controller->uploadAndRunScript(draft(), serverId.isEmpty() ? m_serverId : serverId));

    QVERIFY(!m_controller->isRunning());
    QVERIFY(m_scriptDialogs.results.isEmpty());
    // Whatever was open is closed before the toast.
    QVERIFY(m_scriptDialogs.events.isEmpty() || m_scriptDialogs.events.last() == "closed");
    // Only the upload-failure row pins the exact event list.
    if (!events.isEmpty())
        QCOMPARE(m_scriptDialogs.events, events);
    QVERIFY2(
        m_toaster.last().startsWith(QStringLiteral("Error|Failed to upload script: Exception: ")),
        qPrintable(m_toaster.last()));
    // The toast ends with the uploader's own message.
    if (!failure.isEmpty())
        QVERIFY(m_toaster.last().endsWith(failure));
}

void TestScriptController::secondUploadIsIgnoredWhileOneRuns()
{
    Gate gate;
    m_uploader->gate = &gate;
    // Not awaited: this upload stops at the gate and keeps the controller running.
    auto first = m_controller->uploadAndRunScript(draft(), m_serverId);
    QVERIFY(m_controller->isRunning());
    // Returns without calling the uploader, since the first upload still runs.
    awaitTask(m_controller->uploadAndRunScript(draft(QStringLiteral("Other")), m_serverId));
    QCOMPARE(m_uploader->calls.size(), 1);

    // Opening the gate lets the first upload finish; only then does isRunning drop.
    Q_EMIT gate.opened();
    awaitTask(std::move(first));
    QVERIFY(!m_controller->isRunning());
    QCOMPARE(m_scriptDialogs.results.size(), 1);
    // The single recorded path is the first template's ('My App'), not that of 'Other'.
    QCOMPARE(m_uploader->calls[0].path, QStringLiteral("~/.cache/corvane/deploy/my_app_deploy.sh"));
}

CORVANE_TEST_MAIN(TestScriptController)
#include "tst_script_controller.moc"
