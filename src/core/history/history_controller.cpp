/*
 * Holds the command history read from storage as a full list plus a copy filtered by server id and
 * search text, and filters again whenever either property changes. Reads and the clear operation
 * give setLoading to a BusyScope around their work, and a failed read or clear is shown as a
 * toast. Clearing deletes the history in storage, then reads it back so both lists match the
 * stored state.
 */
#include "core/history/history_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/clipboard.h"
#include "core/app/failure.h"
#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/records/storage_service.h"

#include <QLoggingCategory>

namespace corvane::core {

namespace {
Q_LOGGING_CATEGORY(lcHistory, "corvane.history")
}

HistoryController::HistoryController(Toaster &toaster,
                                     Clipboard &clipboard,
                                     StorageService &storage,
                                     QObject *parent)
    : QObject(parent)
    , m_toaster(toaster)
    , m_clipboard(clipboard)
    , m_storage(storage)
{}

HistoryController::~HistoryController() = default;

void HistoryController::onInit()
{
    loadHistory();
    // Wired up here rather than in the constructor, so refiltering follows property changes only
    // once the controller is initialised.
    connect(this, &HistoryController::searchQueryChanged, this, [this] { filterCommands(); });
    connect(this, &HistoryController::selectedServerIdChanged, this, [this] { filterCommands(); });
}

void HistoryController::loadHistory()
{
    // BusyScope is handed setLoading so the loading flag covers the read.
    BusyScope busy(this, &HistoryController::setLoading);
    readHistory();
}

void HistoryController::readHistory()
{
    QList<CommandModel> commands;
    try {
        commands = m_storage.getAllCommands();
    } catch (const std::exception &error) {
        qCWarning(lcHistory).noquote()
            << "The command history cannot be read:" << failureText(error);
        m_toaster.showFailure(QStringLiteral("load history"), error, Toast::Role::Error);
        // On failure the lists already held are kept as they were.
        return;
    }
    m_commands = std::move(commands);
    Q_EMIT commandsChanged();
    // The filtered list is rebuilt from the new full list using the current query and server.
    filterCommands();
}

void HistoryController::filterCommands()
{
    QList<CommandModel> kept;
    for (const CommandModel &record : std::as_const(m_commands)) {
        // An empty server id keeps records from every server.
        if (!m_selectedServerId.isEmpty() && record.serverId != m_selectedServerId)
            continue;
        // Matches the command or its output without regard to case: the query "LS" keeps a record
        // whose command is "ls -la". An empty query keeps every record.
        if (!m_searchQuery.isEmpty() && !record.command.contains(m_searchQuery, Qt::CaseInsensitive)
            && !record.output.contains(m_searchQuery, Qt::CaseInsensitive))
            continue;
        kept.append(record);
    }
    m_filteredCommands = std::move(kept);
    Q_EMIT filteredCommandsChanged();
}

QCoro::Task<> HistoryController::clearHistory()
{
    BusyScope busy(this, &HistoryController::setLoading);
    try {
        auto clearing = m_storage.clearCommandHistory();
        co_await clearing;
        // The controller may have been destroyed during the await, and then nothing here may be
        // touched.
        if (!busy.ownerAlive())
            co_return;
        // Within this operation's busy span: the flag stays up until the toast is shown.
        readHistory();
        m_toaster.showSuccess(QStringLiteral("Command history cleared"), Toast::Role::Success);
    } catch (const std::exception &error) {
        // A failure toast is shown only while the controller still exists.
        if (busy.ownerAlive())
            m_toaster.showFailure(QStringLiteral("clear history"), error, Toast::Role::Error);
    }
}

void HistoryController::copyCommand(const QString &command)
{
    m_clipboard.setText(command);
    m_toaster.show(Toast{QStringLiteral("Copied"),
                         QStringLiteral("Command copied to clipboard"),
                         Toast::Position::Top,
                         Toast::Role::Info});
}

void HistoryController::setSearchQuery(const QString &query)
{
    publish(this, m_searchQuery, query, &HistoryController::searchQueryChanged);
}

void HistoryController::setSelectedServerId(const QString &serverId)
{
    publish(this, m_selectedServerId, serverId, &HistoryController::selectedServerIdChanged);
}

void HistoryController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &HistoryController::isLoadingChanged);
}

} // namespace corvane::core
