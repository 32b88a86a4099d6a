#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

namespace corvane::core {

class EncryptionService;
class HistoryController;
class ServerController;
class ShortcutController;
class StorageService;
class Toaster;

// "Clear Everything": every server with all its secrets, every shortcut and the command
// history, here and, when signed in, on the backend item by item (deployment templates and the
// account itself stay). Settings stay too. The controllers showing those lists read them again
// afterwards.
class DataReset final
{
public:
    // The controllers showing the lists, those that exist.
    struct Lists
    {
        QPointer<ServerController> servers;
        QPointer<ShortcutController> shortcuts;
        QPointer<HistoryController> history;
    };

    // The lists are looked up when clearing ends: only controllers that exist then need to read
    // their lists again.
    DataReset(StorageService &storage,
              EncryptionService &vault,
              Toaster &toaster,
              std::function<Lists()> lists);

    // Stops at the first step that fails, keeping what was deleted before it. Each deleted
    // server and the cleared history show their own success toast; a failure shows one error
    // toast. Returns whether everything was cleared.
    QCoro::Task<bool> clearEverything();

private:
    QCoro::Task<> deleteServers();
    QCoro::Task<> deleteShortcuts();

    StorageService &m_storage;
    EncryptionService &m_vault;
    Toaster &m_toaster;
    std::function<Lists()> m_lists;
};

} // namespace corvane::core
