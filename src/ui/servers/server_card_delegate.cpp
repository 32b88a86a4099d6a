/*
 * Paints each row of a ServerList as a server card by gathering the row's name, host and shown
 * selection, plus the list's press, hover and focus state, into ServerCard's Content and State.
 * Row sizes fold the list's top margin into the first row and its bottom margin into the last. The
 * delegate keeps a reference to the list, which is also its QObject parent.
 */
#include "ui/servers/server_card_delegate.h"

#include "core/servers/server_list_model.h"
#include "ui/servers/server_card.h"
#include "ui/servers/server_list.h"
#include "ui/theme/theme_colors.h"

#include <QPainter>

namespace corvane::ui {

using core::ServerListModel;

ServerCardDelegate::ServerCardDelegate(ServerList &list)
    : QStyledItemDelegate(&list)
    , m_list(list)
{}

void ServerCardDelegate::paint(QPainter *painter,
                               const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // The same bounds that cardBounds gives for hit testing, so drawing and clicks agree.
    const QRect bounds = m_list.cardBoundsWithin(option.rect, index);
    ServerCard::Content content;
    content.name = index.data(ServerListModel::NameRole).toString();
    content.host = index.data(ServerListModel::HostRole).toString();
    content.selected = m_list.isShownSelected(index);
    ServerCard::State state;
    const bool pressedHere = m_list.pressedIndex() == index;
    state.hovered = option.state.testFlag(QStyle::State_MouseOver);
    state.moreHovered = m_list.moreHoveredIndex() == index;
    // A press on the "more" button marks only the button as pressed, not the whole card.
    state.pressed = pressedHere && !m_list.pressedOnMore();
    state.morePressed = pressedHere && m_list.pressedOnMore();
    // Drawn focused only while the list itself holds focus, not merely because the row is current.
    state.focused = option.state.testFlag(QStyle::State_HasFocus) && m_list.hasFocus();
    ServerCard::paint(*painter,
                      bounds,
                      content,
                      state,
                      ThemeColors::of(m_list),
                      m_list.font(),
                      m_list.devicePixelRatioF());
}

QSize ServerCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QMargins &margins = m_list.contentMargins();
    int height = ServerCard::height(m_list.font());
    if (index.row() == 0)
        height += margins.top();
    if (index.row() == index.model()->rowCount(index.parent()) - 1)
        height += margins.bottom();
    // The width is only a floor; the view stretches rows. With margins top 8 and bottom 12, a
    // model of one row gets height card + 20, the first of several rows card + 8, and the last
    // card + 12.
    return {margins.left() + margins.right() + 1, height};
}

} // namespace corvane::ui
