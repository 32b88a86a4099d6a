#include "core/storage/storage_service.h"

#include "core/app/failure.h"
#include "core/storage/preference_store.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane::core {

namespace {

constexpr const char *serversKey = "servers";
constexpr const char *shortcutsKey = "shortcuts";
constexpr const char *commandsKey = "commands";
constexpr const char *preferencesKey = "preferences";
constexpr const char *userKey = "user_data";

bool hasId(const nlohmann::ordered_json &entry, const std::string &id)
{
    const auto it = entry.find("id");
    return it != entry.end() && it->is_string() && it->get_ref<const std::string &>() == id;
}

} // namespace

StorageService::StorageService(PreferenceStore &store, QString documentsPath)
    : m_store(store)
    , m_documentsPath(std::move(documentsPath))
{}

void StorageService::onInit()
{
    const QString base = m_documentsPath;
    // Folder creation is disk work: keep it off the UI thread.
    (void) QtConcurrent::run([base] {
        QDir().mkpath(base + QStringLiteral("/exports"));
        QDir().mkpath(base + QStringLiteral("/backups"));
    });
}

StorageService::json StorageService::list(const char *key) const
{
    json value = m_store.value(key);
    return value.is_array() ? value : json::array();
}

StorageService::json StorageService::getAllServers() const
{
    return list(serversKey);
}

ServerModel StorageService::getServer(const QString &id) const
{
    const std::string wanted = id.toStdString();
    for (const auto &entry : list(serversKey)) {
        if (hasId(entry, wanted))
            return ServerModel::fromJson(entry);
    }
    throw Failure(QStringLiteral("Server not found: %1").arg(id));
}

StorageService::json StorageService::getAllShortcuts() const
{
    return list(shortcutsKey);
}

StorageService::json StorageService::getAllCommands() const
{
    return list(commandsKey);
}

StorageService::json StorageService::getAllPreferences() const
{
    json value = m_store.value(preferencesKey);
    return value.is_object() ? value : json::object();
}

StorageService::json StorageService::getStoredUser() const
{
    json value = m_store.value(userKey);
    return value.is_object() ? value : json();
}

QCoro::Task<> StorageService::replaceOrAppend(const char *key, json entry)
{
    json entries = list(key);
    const std::string id = entry.value("id", std::string());
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const json &existing) {
        return hasId(existing, id);
    });
    if (it != entries.end())
        *it = std::move(entry);
    else
        entries.push_back(std::move(entry));
    co_await m_store.write(key, std::move(entries));
}

QCoro::Task<> StorageService::removeById(const char *key, const QString &id)
{
    json entries = list(key);
    const std::string wanted = id.toStdString();
    json kept = json::array();
    for (auto &entry : entries) {
        if (!hasId(entry, wanted))
            kept.push_back(std::move(entry));
    }
    co_await m_store.write(key, std::move(kept));
}

QCoro::Task<> StorageService::saveServer(ServerModel server)
{
    co_await replaceOrAppend(serversKey, server.toJson());
}

QCoro::Task<> StorageService::deleteServer(QString id)
{
    co_await removeById(serversKey, id);
}

QCoro::Task<> StorageService::replaceServers(json servers)
{
    co_await m_store.write(serversKey, std::move(servers));
}

QCoro::Task<> StorageService::saveShortcut(json shortcut)
{
    co_await replaceOrAppend(shortcutsKey, std::move(shortcut));
}

QCoro::Task<> StorageService::deleteShortcut(QString id)
{
    co_await removeById(shortcutsKey, id);
}

QCoro::Task<> StorageService::deleteAllShortcuts()
{
    co_await m_store.remove(shortcutsKey);
}

QCoro::Task<> StorageService::saveCommand(json command)
{
    json commands = list(commandsKey);
    commands.insert(commands.begin(), std::move(command));
    if (commands.size() > static_cast<size_t>(commandHistoryLimit))
        commands.erase(commands.end() - 1);
    co_await m_store.write(commandsKey, std::move(commands));
}

QCoro::Task<> StorageService::clearCommandHistory()
{
    co_await m_store.remove(commandsKey);
}

QCoro::Task<> StorageService::savePreference(QString name, json value)
{
    json preferences = getAllPreferences();
    preferences[name.toStdString()] = std::move(value);
    co_await m_store.write(preferencesKey, std::move(preferences));
}

QCoro::Task<> StorageService::clearAllData()
{
    co_await m_store.erase();
}

} // namespace corvane::core
