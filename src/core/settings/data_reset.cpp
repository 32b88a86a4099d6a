#include "core/settings/data_reset.h"

#include "core/app/failure.h"
#include "core/app/toaster.h"
#include "core/history/history_controller.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/shortcuts/shortcut_controller.h"
#include "core/storage/encryption_service.h"
#include "core/storage/secret_keys.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace corvane::core {

DataReset::DataReset(StorageService &storage,
                     EncryptionService &vault,
                     Toaster &toaster,
                     std::function<Lists()> lists)
    : m_storage(storage)
    , m_vault(vault)
    , m_toaster(toaster)
    , m_lists(std::move(lists))
{}

QCoro::Task<bool> DataReset::clearEverything()
{
    bool cleared = true;
    try {
        auto deletingServers = deleteServers();
        co_await deletingServers;
        auto deletingShortcuts = deleteShortcuts();
        co_await deletingShortcuts;
        auto clearingHistory = m_storage.clearCommandHistory();
        co_await clearingHistory;
        m_toaster.showSuccess(QStringLiteral("Command history cleared"), Toast::Role::Success);
    } catch (const std::exception &failure) {
        qCWarning(lcSettings).noquote() << "Clearing all data stopped:" << failureText(failure);
        cleared = false;
    }
    // Whatever was deleted before a failure is gone: the lists show what is left.
    const Lists lists = m_lists ? m_lists() : Lists{};
    if (lists.servers)
        lists.servers->loadServers();
    if (lists.shortcuts)
        lists.shortcuts->loadShortcuts();
    if (lists.history)
        lists.history->loadHistory();
    // Each step that succeeded said so itself, as deleting a server or clearing the history
    // alone does; a failure gets one toast, whichever step it stopped.
    if (!cleared) {
        m_toaster.show(Toast{QStringLiteral("Error"),
                             QStringLiteral("Failed to clear data"),
                             Toast::Position::Bottom,
                             Toast::Role::Error});
    }
    co_return cleared;
}

QCoro::Task<> DataReset::deleteServers()
{
    // A snapshot: the stored list changes under the loop.
    const QList<ServerModel> servers = m_storage.getAllServers();
    for (const ServerModel &server : servers) {
        auto deleting = m_storage.deleteServer(server.id);
        co_await deleting;
        for (const QString &secret : secretkeys::ofServer(server.id)) {
            auto removing = m_vault.deleteCredentials(secret);
            co_await removing;
        }
        m_toaster.showSuccess(QStringLiteral("Server deleted successfully"));
    }
}

QCoro::Task<> DataReset::deleteShortcuts()
{
    // One by one, so that the backend forgets each and keeps the user's other records.
    const QStringList ids = m_storage.shortcutIds();
    for (const QString &id : ids) {
        auto deleting = m_storage.deleteShortcut(id);
        co_await deleting;
    }
    // Entries without an identifier cannot be deleted one by one.
    auto removingRest = m_storage.deleteAllShortcuts();
    co_await removingRest;
}

} // namespace corvane::core
