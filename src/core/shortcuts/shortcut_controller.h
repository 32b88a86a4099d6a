#pragma once

#include "core/app/clock.h"
#include "core/app/lifecycle.h"
#include "core/records/shortcut_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <utility>

namespace corvane::core {

class EncryptionService;
class SSHService;
class StorageService;
class Toaster;

// The saved shortcuts, grouped by category for the screens, and the runner that executes one
// on a chosen server over the controller's own SSH connection, recording each run in the
// history.
class ShortcutController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutController)
    Q_PROPERTY(QList<corvane::core::ShortcutModel> shortcuts READ shortcuts NOTIFY shortcutsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    // What a run hands back to the screen. The output is kept after a failing exit status so
    // that the user sees why; it is empty when the command could not be run at all.
    struct CommandResult
    {
        bool success = false;
        QString output;
        int exitStatus = -1;
        bool truncated = false;
        bool cancelled = false;
    };

    using Group = std::pair<QString, QList<ShortcutModel>>;

    // The most output a run keeps; a command that prints more (`yes`) is cut with a note.
    static constexpr qint64 outputLimit = qint64(1024) * 1024;

    ShortcutController(Toaster &toaster,
                       StorageService &storage,
                       EncryptionService &vault,
                       std::unique_ptr<SSHService> ssh,
                       std::shared_ptr<const Clock> clock = {},
                       QObject *parent = nullptr);
    ~ShortcutController() override;

    // Starts the synced load without waiting for it.
    void onInit() override;
    void onClose() override;

    // A list holding a record that cannot be read keeps the shortcuts as they were and is
    // reported.
    QCoro::Task<> loadShortcutsSynced();
    void loadShortcuts();
    // True once the record is saved. Whoever asked closes its own page: a step "back" taken
    // here would close whatever happens to be on top when a slow save ends, or only dismiss
    // a toast and leave the form open for a second, duplicate save.
    QCoro::Task<bool> addShortcut(ShortcutModel shortcut);
    QCoro::Task<bool> updateShortcut(ShortcutModel shortcut);
    QCoro::Task<> deleteShortcut(QString id);
    // Categories in order of first appearance, each with its records in list order.
    QList<Group> getGroupedShortcuts() const;

    // Runs the command on the stored server with that identifier. Never throws.
    QCoro::Task<CommandResult> executeCommand(QString serverId, QString command);
    // Ends a running command by closing its connection; the run reports itself cancelled.
    void cancelCommand();

    // The shortcuts as a compact JSON array, in list order.
    QString exportShortcuts() const;
    // Takes a JSON array of shortcuts, all or nothing; records whose identifier is already
    // stored are skipped. Bad text is reported as an "Error" toast with the reason.
    QCoro::Task<> importShortcuts(QString text);

    const QList<ShortcutModel> &shortcuts() const { return m_shortcuts; }
    bool isLoading() const { return m_isLoading; }
    bool isRunning() const { return m_isRunning; }

Q_SIGNALS:
    void shortcutsChanged();
    void isLoadingChanged(bool isLoading);
    void isRunningChanged(bool isRunning);

private:
    QCoro::Task<bool> save(ShortcutModel shortcut, QString action, QString done);
    void setShortcuts(QList<ShortcutModel> shortcuts);
    void showLoadFailure(const std::exception &error);
    void setLoading(bool loading);
    void setRunning(bool running);

    Toaster &m_toaster;
    StorageService &m_storage;
    EncryptionService &m_vault;
    std::unique_ptr<SSHService> m_ssh;
    std::shared_ptr<const Clock> m_clock;

    QList<ShortcutModel> m_shortcuts;
    bool m_isLoading = false;
    bool m_isRunning = false;
    bool m_cancelRequested = false;
};

} // namespace corvane::core
