#pragma once

#include "core/app/clock.h"
#include "core/app/lifecycle.h"
#include "core/records/shortcut_model.h"
#include "core/scripts/script_template_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::core {

class Clipboard;
class ScriptDialogs;
class ScriptStorageService;
class ScriptUploader;
class StorageService;
class Toaster;

// The deployment templates for the scripts screens, and what those screens do with them:
// keep the list, preview and copy a generated script, and upload one to a stored server.
class ScriptController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptController)
    Q_PROPERTY(QList<corvane::core::ScriptTemplateModel> scripts READ scripts NOTIFY scriptsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    struct Ports
    {
        Toaster &toaster;
        ScriptDialogs &scriptDialogs;
        Clipboard &clipboard;
    };
    // Hands a shortcut to whoever keeps them, without waiting for it to be saved.
    using ShortcutSink = std::function<void(ShortcutModel)>;

    ScriptController(Ports ports,
                     std::unique_ptr<ScriptStorageService> scriptStorage,
                     StorageService &storage,
                     std::unique_ptr<ScriptUploader> uploader,
                     ShortcutSink createShortcut,
                     std::shared_ptr<const Clock> clock = {},
                     QObject *parent = nullptr);
    ~ScriptController() override;

    // Starts loading without waiting for it.
    void onInit() override;

    QCoro::Task<> loadScripts();
    // True once the template is saved; the caller closes its form and says so.
    QCoro::Task<bool> addScript(ScriptTemplateModel script);
    QCoro::Task<bool> updateScript(ScriptTemplateModel script);
    // Asks first.
    QCoro::Task<> deleteScript(QString id);
    QCoro::Task<> viewScriptContent(ScriptTemplateModel script);
    // Ignored while an upload runs.
    QCoro::Task<> uploadAndRunScript(ScriptTemplateModel script, QString serverId);

    const QList<ScriptTemplateModel> &scripts() const { return m_scripts; }
    bool isLoading() const { return m_isLoading; }
    bool isRunning() const { return m_isRunning; }

Q_SIGNALS:
    void scriptsChanged();
    void isLoadingChanged(bool isLoading);
    void isRunningChanged(bool isRunning);

private:
    void setScripts(QList<ScriptTemplateModel> scripts);
    void setLoading(bool loading);
    void setRunning(bool running);

    Ports m_ports;
    std::shared_ptr<ScriptStorageService> m_scriptStorage;
    StorageService &m_storage;
    std::unique_ptr<ScriptUploader> m_uploader;
    ShortcutSink m_createShortcut;
    std::shared_ptr<const Clock> m_clock;

    QList<ScriptTemplateModel> m_scripts;
    bool m_isLoading = false;
    bool m_isRunning = false;
};

} // namespace corvane::core
