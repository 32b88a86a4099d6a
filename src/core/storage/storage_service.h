#pragma once

#include "core/app/lifecycle.h"
#include "core/servers/server_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

namespace corvane::core {

class PreferenceStore;

// The one way records are kept on this machine: servers, shortcuts, the command history,
// preferences and the signed-in user, each under its key of the preference store. It keeps no
// copies: every operation reads the current value, changes it and writes it back.
class StorageService final : public Lifecycle
{
public:
    using json = nlohmann::ordered_json;

    static constexpr int commandHistoryLimit = 1000;

    StorageService(PreferenceStore &store, QString documentsPath);

    // Makes sure "exports" and "backups" exist under the documents folder.
    void onInit() override;

    json getAllServers() const;
    // Fails when no stored server has the identifier.
    ServerModel getServer(const QString &id) const;
    json getAllShortcuts() const;
    json getAllCommands() const;
    json getAllPreferences() const;
    json getStoredUser() const;

    QCoro::Task<> saveServer(ServerModel server);
    QCoro::Task<> deleteServer(QString id);
    QCoro::Task<> replaceServers(json servers);
    QCoro::Task<> saveShortcut(json shortcut);
    QCoro::Task<> deleteShortcut(QString id);
    QCoro::Task<> deleteAllShortcuts();
    QCoro::Task<> saveCommand(json command);
    QCoro::Task<> clearCommandHistory();
    QCoro::Task<> savePreference(QString name, json value);
    QCoro::Task<> clearAllData();

    const QString &documentsPath() const { return m_documentsPath; }

private:
    json list(const char *key) const;
    QCoro::Task<> replaceOrAppend(const char *key, json entry);
    QCoro::Task<> removeById(const char *key, const QString &id);

    PreferenceStore &m_store;
    QString m_documentsPath;
};

} // namespace corvane::core
