#pragma once

#include <QStyledItemDelegate>

namespace corvane::ui {

class ServerList;

// Draws the rows of a server list as server cards. The list's margins are part of its first
// and last rows, so that they scroll with the cards.
class ServerCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerCardDelegate)

public:
    explicit ServerCardDelegate(ServerList &list);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ServerList &m_list;
};

} // namespace corvane::ui
