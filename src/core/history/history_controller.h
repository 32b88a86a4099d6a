#pragma once

#include "core/app/lifecycle.h"
#include "core/records/command_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace corvane::core {

class Clipboard;
class StorageService;
class Toaster;

// The record of every command run, newest first, filtered by server and by a text found in a
// command or its output.
class HistoryController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryController)
    Q_PROPERTY(QList<corvane::core::CommandModel> commands READ commands NOTIFY commandsChanged)
    Q_PROPERTY(QList<corvane::core::CommandModel> filteredCommands READ filteredCommands NOTIFY
                   filteredCommandsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedServerId READ selectedServerId WRITE setSelectedServerId NOTIFY
                   selectedServerIdChanged)

public:
    HistoryController(Toaster &toaster,
                      Clipboard &clipboard,
                      StorageService &storage,
                      QObject *parent = nullptr);
    ~HistoryController() override;

    void onInit() override;

    // Reads the stored history. A stored record that cannot be read keeps the lists as they
    // were and is reported.
    void loadHistory();
    void filterCommands();
    QCoro::Task<> clearHistory();
    void copyCommand(const QString &command);

    const QList<CommandModel> &commands() const { return m_commands; }
    const QList<CommandModel> &filteredCommands() const { return m_filteredCommands; }
    bool isLoading() const { return m_isLoading; }
    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    // "" for every server.
    const QString &selectedServerId() const { return m_selectedServerId; }
    void setSelectedServerId(const QString &serverId);

Q_SIGNALS:
    void commandsChanged();
    void filteredCommandsChanged();
    void isLoadingChanged(bool isLoading);
    void searchQueryChanged(const QString &searchQuery);
    void selectedServerIdChanged(const QString &selectedServerId);

private:
    void readHistory();
    void setLoading(bool loading);

    Toaster &m_toaster;
    Clipboard &m_clipboard;
    StorageService &m_storage;

    QList<CommandModel> m_commands;
    QList<CommandModel> m_filteredCommands;
    bool m_isLoading = false;
    QString m_searchQuery;
    QString m_selectedServerId;
};

} // namespace corvane::core
