/*
 * Presents the controller's server list as rows of a Qt list model and keeps those rows in step
 * with it. The constructor copies the controller's list and selected id, then connects
 * serversChanged to follow and selectedServerIdChanged to followSelection. follow compares old and
 * new lists by id from both ends and replaces only the differing middle. It then redraws the kept
 * rows whose contents changed. data answers every role from the model's own copy, so views never
 * read the controller directly.
 */
#include "core/servers/server_list_model.h"

#include "core/servers/server_controller.h"

#include <algorithm>

namespace corvane::core {

namespace {

// Compares every field but id. It is only called on rows whose ids already match, so any
// difference means the row's contents changed and it needs a dataChanged.
bool sameRecord(const ServerModel &a, const ServerModel &b)
{
    return a.name == b.name && a.host == b.host && a.port == b.port && a.username == b.username
           && a.password == b.password && a.privateKey == b.privateKey
           && a.privateKeyPassphrase == b.privateKeyPassphrase
           && a.privateKeyPath == b.privateKeyPath && a.certificate == b.certificate
           && a.certificatePath == b.certificatePath
           && a.serverAliveInterval == b.serverAliveInterval
           && a.serverAliveCountMax == b.serverAliveCountMax && a.jumpChain == b.jumpChain
           && a.createdAt == b.createdAt && a.lastConnected == b.lastConnected
           && a.isActive == b.isActive;
}

} // namespace

ServerListModel::ServerListModel(const ServerController &controller, QObject *parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
    , m_servers(controller.servers())
    , m_selectedId(controller.selectedServerId())
{
    // The copy taken above changes only through these two slots, which read m_controller, a plain
    // reference, so the controller must outlive this model.
    connect(&controller, &ServerController::serversChanged, this, &ServerListModel::follow);
    connect(&controller,
            &ServerController::selectedServerIdChanged,
            this,
            &ServerListModel::followSelection);
}

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from another model and rows out of range, so the at() below stays within
    // m_servers.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ServerModel &server = m_servers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: // what a screen reader says for the entry
    case NameRole:
        return server.name;
    // Screen readers get the host as the entry's description, next to the name read as its text.
    case Qt::AccessibleDescriptionRole:
        return server.host;
    case IdRole:
        return server.id;
    case HostRole:
        return server.host;
    case SelectedRole:
        // An unset selection (nullopt) compares unequal to every id, so no row reports selected.
        return m_selectedId == server.id;
    case ServerRole:
        // A copy of the whole record, for views that need more than the named roles.
        return QVariant::fromValue(server);
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    // Starting from the base names keeps the standard roles, such as display, reachable by name
    // alongside the custom ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(NameRole, "name");
    names.insert(HostRole, "host");
    names.insert(SelectedRole, "selected");
    names.insert(ServerRole, "server");
    return names;
}

int ServerListModel::rowOf(const QString &id) const
{
    // A linear scan that returns the first row carrying the id.
    for (int row = 0; row < m_servers.size(); ++row) {
        if (m_servers.at(row).id == id)
            return row;
    }
    return -1;
}

void ServerListModel::follow()
{
    const QList<ServerModel> &next = m_controller.servers();
    // The rows both lists share at their start and at their end, by id, are kept; only the
    // differing middle is removed and inserted. A single add, edit or delete touches one row.
    const qsizetype oldSize = m_servers.size();
    const qsizetype newSize = next.size();
    qsizetype head = 0;
    // Example with old ids [a,b,c,d] and new [a,x,d]: head stops at 1, then tail matches d and
    // stops at 1. Rows 1 to 2 (b, c) are removed and one row (x) is inserted at 1. Identical lists
    // give head equal to the size and tail 0, so nothing is removed or inserted.
    while (head < oldSize && head < newSize && m_servers.at(head).id == next.at(head).id)
        ++head;
    qsizetype tail = 0;
    // Bounding tail by the rows left after head keeps a row from being counted in both head and
    // tail.
    while (tail < oldSize - head && tail < newSize - head
           && m_servers.at(oldSize - 1 - tail).id == next.at(newSize - 1 - tail).id)
        ++tail;

    if (oldSize - head - tail > 0) {
        beginRemoveRows({}, int(head), int(oldSize - tail - 1));
        m_servers.remove(head, oldSize - head - tail);
        endRemoveRows();
    }
    if (newSize - head - tail > 0) {
        beginInsertRows({}, int(head), int(newSize - tail - 1));
        // Placeholders are inserted and then overwritten before endInsertRows, so views first read
        // the new rows with their final records.
        m_servers.insert(head, newSize - head - tail, ServerModel());
        std::copy(next.begin() + head, next.begin() + (newSize - tail), m_servers.begin() + head);
        endInsertRows();
    }

    // The kept rows still hold their old records: those that changed are redrawn.
    for (qsizetype row = 0; row < newSize; ++row) {
        // Skips the freshly inserted middle, which already holds the new records, and continues at
        // the first tail row. When nothing was inserted, the jump lands on head itself.
        if (row == head)
            row = newSize - tail;
        // After the removal and insertion, the rows before head and from newSize - tail line up
        // with next by position and id. Only those whose records differ are copied and redrawn.
        if (row >= newSize || sameRecord(m_servers.at(row), next.at(row)))
            continue;
        m_servers[row] = next.at(row);
        const QModelIndex changed = index(int(row));
        // Without a role list, views refetch every role of the row.
        Q_EMIT dataChanged(changed, changed);
    }
    // Shares the controller's list again.
    m_servers = next;
}

void ServerListModel::followSelection()
{
    // The old id is kept so that the row losing the selection is redrawn as well.
    const std::optional<QString> previous = m_selectedId;
    m_selectedId = m_controller.selectedServerId();
    // Only SelectedRole is named, so views do not refetch the other roles.
    const QList<int> roles{SelectedRole};
    for (const std::optional<QString> &id : {previous, m_selectedId}) {
        if (!id)
            continue;
        // An id that no longer has a row, or an unset one, is skipped. If the selection did not
        // change, the same row is notified twice.
        if (const int row = rowOf(*id); row >= 0)
            Q_EMIT dataChanged(index(row), index(row), roles);
    }
}

} // namespace corvane::core
