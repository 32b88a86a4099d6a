/*
 * Keeps the template list the scripts screens show and carries out their actions: load, add,
 * update and delete through the script storage service, preview and copy generated scripts, and
 * upload one to a stored server. Each list change replaces m_scripts whole through setScripts,
 * which emits scriptsChanged, and the storage coroutines change the list before awaiting the save,
 * so the screen updates before storage answers. Coroutines may outlive the controller, so after
 * every await each one checks BusyScope::ownerAlive or a QPointer before touching members.
 * isLoading covers storage calls and isRunning covers an upload.
 */
#include "core/scripts/script_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/clipboard.h"
#include "core/app/failure.h"
#include "core/app/published.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/records/storage_service.h"
#include "core/scripts/deploy_script.h"
#include "core/scripts/script_dialogs.h"
#include "core/scripts/script_storage_service.h"
#include "core/scripts/script_uploader.h"

#include <QLoggingCategory>

#include <optional>

namespace corvane::core {

namespace {
Q_LOGGING_CATEGORY(lcScriptController, "corvane.scripts")
}

// The unique_ptr to the storage service becomes a shared_ptr here, so each storage coroutine can
// copy it into its frame.
ScriptController::ScriptController(Ports ports,
                                   std::unique_ptr<ScriptStorageService> scriptStorage,
                                   StorageService &storage,
                                   std::unique_ptr<ScriptUploader> uploader,
                                   ShortcutSink createShortcut,
                                   std::shared_ptr<const Clock> clock,
                                   QObject *parent)
    : QObject(parent)
    , m_ports(ports)
    , m_scriptStorage(std::move(scriptStorage))
    , m_storage(storage)
    , m_uploader(std::move(uploader))
    , m_createShortcut(std::move(createShortcut))
    , m_clock(SystemClock::orDefault(std::move(clock)))
{}

ScriptController::~ScriptController() = default;

void ScriptController::onInit()
{
    loadScripts();
}

QCoro::Task<> ScriptController::loadScripts()
{
    // isLoading is tied to this frame through setLoading, and busy.ownerAlive later tells whether
    // the controller still exists.
    BusyScope busy(this, &ScriptController::setLoading);
    // Held by the frame: a load still running when the controller goes keeps its service.
    const std::shared_ptr<ScriptStorageService> storage = m_scriptStorage;
    try {
        auto loading = storage->loadTemplates();
        QList<ScriptTemplateModel> loaded = co_await loading;
        // The controller may have been destroyed while the load ran, and setScripts would then
        // touch freed members.
        if (!busy.ownerAlive())
            co_return;
        setScripts(std::move(loaded));
    } catch (const std::exception &error) {
        // A failure after the controller is gone is dropped without a toast.
        if (busy.ownerAlive())
            m_ports.toaster.showFailure(QStringLiteral("load scripts"), error, Toast::Role::Error);
    }
}

QCoro::Task<bool> ScriptController::addScript(ScriptTemplateModel script)
{
    BusyScope busy(this, &ScriptController::setLoading);
    const std::shared_ptr<ScriptStorageService> storage = m_scriptStorage;
    // The id is the clock's milliseconds since the epoch as decimal text.
    script.id = QString::number(m_clock->currentMSecsSinceEpoch());
    script.createdAt = IsoDateTime::now(*m_clock);
    // The list gets the template before the save, so it shows at once; a failed save returns false
    // but leaves it in the list.
    QList<ScriptTemplateModel> scripts = m_scripts;
    scripts.append(script);
    setScripts(std::move(scripts));
    try {
        // The appended copy is separate, so moving the script into the save does not touch the
        // list entry.
        auto saving = storage->saveScript(std::move(script));
        co_await saving;
        co_return true;
    } catch (const std::exception &error) {
        if (busy.ownerAlive())
            m_ports.toaster.showFailure(QStringLiteral("add script"), error, Toast::Role::Error);
    }
    co_return false;
}

QCoro::Task<bool> ScriptController::updateScript(ScriptTemplateModel script)
{
    BusyScope busy(this, &ScriptController::setLoading);
    const std::shared_ptr<ScriptStorageService> storage = m_scriptStorage;
    try {
        const auto it
            = std::find_if(m_scripts.cbegin(),
                           m_scripts.cend(),
                           [&](const ScriptTemplateModel &held) { return held.id == script.id; });
        // An unset id, or one no longer in the list, throws into the catch below, so the user sees
        // a failure toast and the call returns false.
        if (!script.id || it == m_scripts.cend())
            throw Failure(QStringLiteral("The script is no longer in the list"));
        QList<ScriptTemplateModel> scripts = m_scripts;
        // The index comes from the iterator into m_scripts before that list is replaced, so the
        // copy is edited at the same position and the order stays.
        scripts[it - m_scripts.cbegin()] = script;
        setScripts(std::move(scripts));
        auto saving = storage->saveScript(std::move(script));
        co_await saving;
        co_return true;
    } catch (const std::exception &error) {
        if (busy.ownerAlive())
            m_ports.toaster.showFailure(QStringLiteral("update script"), error, Toast::Role::Error);
    }
    co_return false;
}

QCoro::Task<> ScriptController::deleteScript(QString id)
{
    // The confirmation can outlive the controller, and self becomes null if it is destroyed
    // meanwhile.
    QPointer<ScriptController> self(this);
    auto asking
        = m_ports.scriptDialogs.confirmDelete(QStringLiteral("Delete Script"),
                                              QStringLiteral("Are you sure you want to delete this "
                                                             "script?"),
                                              QStringLiteral("Delete"),
                                              QStringLiteral("Cancel"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    // Loading starts only after the user confirms, so the open question does not show as busy.
    BusyScope busy(this, &ScriptController::setLoading);
    const std::shared_ptr<ScriptStorageService> storage = m_scriptStorage;
    try {
        QList<ScriptTemplateModel> kept;
        // This drops every entry with that id and keeps the rest in order. An unknown id leaves
        // the list as it was, but storage is still asked to delete it.
        for (const ScriptTemplateModel &script : std::as_const(m_scripts)) {
            if (script.id != id)
                kept.append(script);
        }
        setScripts(std::move(kept));
        auto deleting = storage->deleteScript(std::move(id));
        co_await deleting;
        // Storage logs its own local and server delete failures without throwing, so this toast
        // also shows after those.
        if (busy.ownerAlive())
            m_ports.toaster.showSuccess(QStringLiteral("Script deleted successfully"),
                                        Toast::Role::Success);
    } catch (const std::exception &error) {
        if (busy.ownerAlive())
            m_ports.toaster.showFailure(QStringLiteral("delete script"), error, Toast::Role::Error);
    }
}

QCoro::Task<> ScriptController::viewScriptContent(ScriptTemplateModel script)
{
    QPointer<ScriptController> self(this);
    auto showing
        = m_ports.scriptDialogs.showPreview(deployscript::generateMaskedBashScript(script));
    const bool copy = co_await showing;
    if (!self || !copy)
        co_return;
    // Only the copied text carries the real token.
    m_ports.clipboard.setText(deployscript::generateBashScript(script));
    m_ports.toaster.show(Toast{QStringLiteral("Copied"),
                               QStringLiteral("Script copied to clipboard"),
                               Toast::Position::Top,
                               Toast::Role::Success});
}

QCoro::Task<> ScriptController::uploadAndRunScript(ScriptTemplateModel script, QString serverId)
{
    // One upload at a time: the dialogs of a second would cover the first one's.
    if (m_isRunning)
        co_return;
    ScriptDialogs &dialogs = m_ports.scriptDialogs;
    // This is set only when the upload succeeded, and it is read after the block below ends.
    std::optional<ScriptUploadResult> result;
    {
        // The scope ends with this block, so isRunning clears when the upload finishes or fails
        // and before the result dialog opens. Another upload can then start while that dialog is
        // up.
        BusyScope running(this, &ScriptController::setRunning);
        try {
            const ServerModel server = m_storage.getServer(serverId);
            const QString path = deployscript::remotePath(script.name);
            const QByteArray content = deployscript::generateBashScript(script).toUtf8();
            // The first message covers the connection. The callback given to upload, when called,
            // replaces it, because a second showProgress replaces the first.
            dialogs.showProgress(QStringLiteral("Connecting to server..."));
            auto uploading = m_uploader->upload(server, path, content, [&dialogs] {
                dialogs.showProgress(QStringLiteral("Uploading script to server..."));
            });
            co_await uploading;
            // closeProgress runs on both the success and the failure path, so the progress dialog
            // the user cannot dismiss never stays open.
            dialogs.closeProgress();
            result = ScriptUploadResult{deployscript::runCommand(path), path, server.name};
        } catch (const std::exception &error) {
            dialogs.closeProgress();
            qCInfo(lcScriptController).noquote()
                << "Upload to server" << serverId << "failed:" << failureText(error);
            if (running.ownerAlive())
                m_ports.toaster.showFailure(
                    QStringLiteral("upload script"), error, Toast::Role::Error);
            co_return;
        }
        // If the controller was destroyed during the upload, there is nothing left to show the
        // result on.
        if (!running.ownerAlive())
            co_return;
    }

    // The result dialog is awaited too, so a fresh guard checks the controller again after it
    // closes.
    QPointer<ScriptController> self(this);
    auto offering = dialogs.showUploaded(*result);
    const ScriptDialogs::UploadChoice choice = co_await offering;
    if (!self)
        co_return;
    switch (choice) {
    case ScriptDialogs::UploadChoice::close:
        break;
    case ScriptDialogs::UploadChoice::copyCommand:
        m_ports.clipboard.setText(result->command);
        m_ports.toaster.show(Toast{QStringLiteral("Copied"),
                                   QStringLiteral("Command copied to clipboard"),
                                   Toast::Position::Top,
                                   Toast::Role::Success});
        break;
    case ScriptDialogs::UploadChoice::createShortcut:
        if (m_createShortcut)
            m_createShortcut(ShortcutModel::create(
                script.name, result->command, QStringLiteral("Custom"), std::nullopt, *m_clock));
        m_ports.toaster.show(Toast{QStringLiteral("Shortcut Created"),
                                   QStringLiteral("Deploy script shortcut created successfully"),
                                   Toast::Position::Top,
                                   Toast::Role::Success});
        break;
    }
}

void ScriptController::setScripts(QList<ScriptTemplateModel> scripts)
{
    // The whole list is replaced, and the signal fires even when the contents are unchanged.
    m_scripts = std::move(scripts);
    Q_EMIT scriptsChanged();
}

void ScriptController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &ScriptController::isLoadingChanged);
}

void ScriptController::setRunning(bool running)
{
    publish(this, m_isRunning, running, &ScriptController::isRunningChanged);
}

} // namespace corvane::core
