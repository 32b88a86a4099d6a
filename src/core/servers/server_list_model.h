#pragma once

#include "core/records/server_model.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace corvane::core {

class ServerController;

// The controller's servers as rows of an item model, for views that draw only what is
// visible. It follows the controller: adding, editing or deleting a server changes only the
// rows concerned, so views keep their scroll position and current row.
class ServerListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerListModel)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        HostRole,
        // Whether the row is the controller's selected server.
        SelectedRole,
        // The whole record, as a ServerModel.
        ServerRole,
    };

    explicit ServerListModel(const ServerController &controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ServerModel &serverAt(int row) const { return m_servers.at(row); }
    // The row of the id, or -1.
    int rowOf(const QString &id) const;

private:
    void follow();
    void followSelection();

    const ServerController &m_controller;
    QList<ServerModel> m_servers;
    std::optional<QString> m_selectedId;
};

} // namespace corvane::core
