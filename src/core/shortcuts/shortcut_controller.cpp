/*
 * Keeps the shortcut list in memory, fed from StorageService. Every change (add, update, delete,
 * import) is saved through storage, and then the whole list is read again with loadShortcuts
 * rather than edited in place. Each coroutine holds a BusyScope built with setLoading. After every
 * co_await it checks busy.ownerAlive() before touching members or the toaster, because the
 * controller may be gone by the time the await ends. executeCommand connects the owned SSHService
 * to a stored server, runs the command, cleans its output and saves a CommandModel record.
 * cancelCommand acts on a running command through m_cancelRequested and a disconnect.
 */
#include "core/shortcuts/shortcut_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/published.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/records/command_model.h"
#include "core/records/storage_service.h"
#include "core/servers/server_connector.h"
#include "core/shortcuts/terminal_output.h"
#include "core/ssh/ssh_service.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSet>

#include <nlohmann/json.hpp>

namespace corvane::core {

using json = nlohmann::ordered_json;

namespace {
// Log category for load failures, failed runs and runs that could not be recorded.
Q_LOGGING_CATEGORY(lcShortcuts, "corvane.shortcuts")
}

// The toaster, storage and vault are held as references, so they must outlive the controller. The
// SSH service is owned.
ShortcutController::ShortcutController(Toaster &toaster,
                                       StorageService &storage,
                                       EncryptionService &vault,
                                       std::unique_ptr<SSHService> ssh,
                                       std::shared_ptr<const Clock> clock,
                                       QObject *parent)
    : QObject(parent)
    , m_toaster(toaster)
    , m_storage(storage)
    , m_vault(vault)
    , m_ssh(std::move(ssh))
    , m_clock(SystemClock::orDefault(std::move(clock)))
{}

// Defined here rather than in the header because destroying the unique_ptr needs the complete
// SSHService type, which the header only declares.
ShortcutController::~ShortcutController() = default;

void ShortcutController::onInit()
{
    // The returned task is dropped, so the load finishes on its own after onInit returns.
    loadShortcutsSynced();
}

void ShortcutController::onClose()
{
    // Closes the controller's own connection, which also ends any command still running on it.
    m_ssh->disconnect();
}

void ShortcutController::showLoadFailure(const std::exception &error)
{
    qCWarning(lcShortcuts).noquote()
        << "The stored shortcuts cannot be read:" << failureText(error);
    // Shared by both load paths, so a synced or a synchronous load reports a failure the same way.
    m_toaster.showFailure(QStringLiteral("load shortcuts"), error, Toast::Role::Error);
}

QCoro::Task<> ShortcutController::loadShortcutsSynced()
{
    // After the await, the list is replaced only on success, so a failed read leaves the old
    // shortcuts shown.
    BusyScope busy(this, &ShortcutController::setLoading);
    QList<ShortcutModel> read;
    try {
        auto reading = m_storage.getShortcutsListSynced();
        read = co_await reading;
    } catch (const std::exception &error) {
        if (busy.ownerAlive())
            showLoadFailure(error);
        co_return;
    }
    if (busy.ownerAlive())
        setShortcuts(std::move(read));
}

void ShortcutController::loadShortcuts()
{
    try {
        // Synchronous read, used after each change so the published list matches storage.
        setShortcuts(m_storage.getAllShortcuts());
    } catch (const std::exception &error) {
        showLoadFailure(error);
    }
}

QCoro::Task<bool> ShortcutController::addShortcut(ShortcutModel shortcut)
{
    auto saving = save(std::move(shortcut),
                       QStringLiteral("add shortcut"),
                       QStringLiteral("Shortcut added successfully"));
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> ShortcutController::updateShortcut(ShortcutModel shortcut)
{
    auto saving = save(std::move(shortcut),
                       QStringLiteral("update shortcut"),
                       QStringLiteral("Shortcut updated successfully"));
    const bool saved = co_await saving;
    co_return saved;
}

// Shared by add and update, which differ only in the toast texts. It returns true once storage has
// accepted the record, even if the controller has since gone.
QCoro::Task<bool> ShortcutController::save(ShortcutModel shortcut, QString action, QString done)
{
    BusyScope busy(this, &ShortcutController::setLoading);
    try {
        auto saving = m_storage.saveShortcut(std::move(shortcut));
        co_await saving;
        if (!busy.ownerAlive())
            co_return true;
        // Reads the whole list again instead of inserting the record, so ordering and any fields
        // storage sets come from storage.
        loadShortcuts();
        m_toaster.showSuccess(done, Toast::Role::Success);
        co_return true;
    } catch (const std::exception &error) {
        if (busy.ownerAlive())
            m_toaster.showFailure(action, error, Toast::Role::Error);
    }
    // Reached only through the catch, so false always means the save threw.
    co_return false;
}

QCoro::Task<> ShortcutController::deleteShortcut(QString id)
{
    BusyScope busy(this, &ShortcutController::setLoading);
    try {
        auto deleting = m_storage.deleteShortcut(std::move(id));
        co_await deleting;
        if (!busy.ownerAlive())
            co_return;
        loadShortcuts();
    } catch (const std::exception &error) {
        if (busy.ownerAlive())
            m_toaster.showFailure(QStringLiteral("delete shortcut"), error, Toast::Role::Error);
    }
}

// Uses a linear search over the groups built so far, which keeps categories in order of first
// appearance. For example, categories [Net, Disk, Net] give [(Net, [1st, 3rd]), (Disk, [2nd])].
QList<ShortcutController::Group> ShortcutController::getGroupedShortcuts() const
{
    QList<Group> groups;
    for (const ShortcutModel &shortcut : m_shortcuts) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            return g.first == shortcut.category;
        });
        if (group == groups.end())
            groups.append(Group{shortcut.category, {shortcut}});
        else
            group->second.append(shortcut);
    }
    return groups;
}

QCoro::Task<ShortcutController::CommandResult> ShortcutController::executeCommand(QString serverId,
                                                                                  QString command)
{
    // Two scopes: one is tied to setLoading and the other to setRunning, and cancelCommand acts
    // only while m_isRunning is set.
    BusyScope busy(this, &ShortcutController::setLoading);
    BusyScope running(this, &ShortcutController::setRunning);
    // Reset here so that a cancel left over from an earlier run does not mark this one.
    m_cancelRequested = false;
    CommandResult result;
    ::corvane::core::CommandResult ran;
    QElapsedTimer stopwatch;
    try {
        auto connecting = connectToServer(*m_ssh, m_storage, m_vault, serverId);
        co_await connecting;
        if (!busy.ownerAlive())
            co_return result;
        // A cancel that arrives during the connect stops the run before it starts. The throw lands
        // in the catch below, which reports cancelled.
        if (m_cancelRequested)
            throw Failure(QStringLiteral("Cancelled"));
        CommandOptions options;
        options.outputLimit = outputLimit;
        // Started after connecting, so the recorded duration covers only the command itself.
        stopwatch.start();
        auto executing = m_ssh->runCommand(command, options);
        ran = co_await executing;
        if (!busy.ownerAlive())
            co_return result;
    } catch (const std::exception &error) {
        if (!busy.ownerAlive())
            co_return result;
        // A failed run leaves output empty, success false and exitStatus -1. cancelled is true
        // only if cancelCommand ran during this call.
        result.cancelled = m_cancelRequested;
        qCInfo(lcShortcuts).noquote() << "CMD: " + command + " failed:" << failureText(error);
        co_return result;
    }
    result.output = cleanTerminalOutput(ran.output);
    // Nanoseconds to microseconds by integer division. For example, 2,500,999 ns gives 2500 µs.
    const auto duration = std::chrono::microseconds(stopwatch.nsecsElapsed() / 1000);
    result.exitStatus = ran.exitStatus;
    result.truncated = ran.truncated;
    // Only exit status 0 counts as success. A status of -1 (none reported) or any other value
    // still returns the cleaned output.
    result.success = ran.exitStatus == 0;

    // The command has run whatever happens to its record: a failed save is logged, never
    // turned into a failed run.
    const CommandModel record = CommandModel::create(
        command, duration, result.output, serverId, ran.exitStatus, *m_clock);
    try {
        auto recording = m_storage.saveCommand(record);
        co_await recording;
    } catch (const std::exception &error) {
        qCWarning(lcShortcuts).noquote()
            << "The run of a command could not be recorded:" << failureText(error);
    }
    co_return result;
}

// Does nothing unless a run holds the running scope.
void ShortcutController::cancelCommand()
{
    if (!m_isRunning)
        return;
    m_cancelRequested = true;
    // Closing the connection closes the command's channel; a command waiting for input or
    // printing forever has no other end.
    m_ssh->disconnect();
}

QString ShortcutController::exportShortcuts() const
{
    // Each record uses ShortcutModel::toJson. ordered_json keeps the key order toJson gives.
    json list = json::array();
    for (const ShortcutModel &shortcut : m_shortcuts)
        list.push_back(shortcut.toJson());
    return QString::fromStdString(list.dump());
}

QCoro::Task<> ShortcutController::importShortcuts(QString text)
{
    BusyScope busy(this, &ShortcutController::setLoading);
    QList<ShortcutModel> read;
    try {
        // Every entry is parsed before anything is saved, so any bad entry stops the import with
        // nothing written.
        const json parsed = json::parse(text.toStdString());
        if (!parsed.is_array())
            throw Failure(QStringLiteral("The text is not a list of shortcuts"));
        for (const json &entry : parsed)
            read.append(ShortcutModel::fromJson(entry));
    } catch (const json::exception &error) {
        m_toaster.showError(QStringLiteral("The text is not valid JSON: ")
                                + QString::fromUtf8(error.what()),
                            Toast::Role::Error);
        co_return;
    } catch (const std::exception &error) {
        m_toaster.showError(failureText(error), Toast::Role::Error);
        co_return;
    }
    // Stored identifiers are skipped. Inserting each new id also skips a repeat within the text:
    // stored {a} and text [a, b, b] save b once.
    const QStringList storedIds = m_storage.shortcutIds();
    QSet<QString> known(storedIds.cbegin(), storedIds.cend());
    try {
        for (const ShortcutModel &shortcut : std::as_const(read)) {
            if (known.contains(shortcut.id))
                continue;
            known.insert(shortcut.id);
            auto saving = m_storage.saveShortcut(shortcut);
            co_await saving;
            if (!busy.ownerAlive())
                co_return;
        }
    } catch (const std::exception &error) {
        // Saves already made in this loop stay in storage. Reloading shows the records that
        // landed.
        if (busy.ownerAlive()) {
            loadShortcuts();
            m_toaster.showFailure(QStringLiteral("import shortcuts"), error, Toast::Role::Error);
        }
        co_return;
    }
    loadShortcuts();
    m_toaster.showSuccess(QStringLiteral("Shortcuts imported successfully"), Toast::Role::Success);
}

void ShortcutController::setShortcuts(QList<ShortcutModel> shortcuts)
{
    // m_shortcuts changes only through here, together with shortcutsChanged.
    publish(this, m_shortcuts, std::move(shortcuts), &ShortcutController::shortcutsChanged);
}

void ShortcutController::setLoading(bool loading)
{
    // Called by the BusyScope objects above, not directly by the coroutines.
    publish(this, m_isLoading, loading, &ShortcutController::isLoadingChanged);
}

void ShortcutController::setRunning(bool running)
{
    publish(this, m_isRunning, running, &ShortcutController::isRunningChanged);
}

} // namespace corvane::core
