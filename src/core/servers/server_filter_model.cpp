/*
 * Filters a server list by a case-insensitive substring match on name or host. setQuery caches the
 * lowered query and reruns the filter. filterAcceptsRow reads records straight from a
 * ServerListModel source, and from any other source model it reads the name and host roles
 * instead.
 */
#include "core/servers/server_filter_model.h"

#include "core/servers/server_list_model.h"

namespace corvane::core {

ServerFilterModel::ServerFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

bool ServerFilterModel::matches(const ServerModel &server, const QString &query)
{
    const QString needle = query.toLower();
    return server.name.toLower().contains(needle) || server.host.toLower().contains(needle);
}

void ServerFilterModel::setQuery(const QString &query)
{
    // An unchanged query skips the costly refiltering.
    if (query == m_query)
        return;
    m_query = query;
    m_needle = query.toLower();
    invalidateFilter();
}

bool ServerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_needle.isEmpty())
        return true;
    // A cast failure means the source is another model type, so role data is read instead.
    if (const auto *servers = qobject_cast<const ServerListModel *>(sourceModel())) {
        const ServerModel &server = servers->serverAt(sourceRow);
        return server.name.toLower().contains(m_needle) || server.host.toLower().contains(m_needle);
    }
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(ServerListModel::NameRole).toString().toLower().contains(m_needle)
           || row.data(ServerListModel::HostRole).toString().toLower().contains(m_needle);
}

} // namespace corvane::core
