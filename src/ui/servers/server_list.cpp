/*
 * A QListView that shows servers as delegate-painted cards, with the view's own selection and
 * editing switched off in favour of its own press, tap and menu logic. A mouse press records the
 * pressed row, and whether it hit the "more" button, in persistent indexes that the delegate reads
 * when painting. A release on the same card then becomes a tap or opens the menu. Return, Enter
 * and Space tap the current row, while Menu, Shift+F10 and context-menu events open its menu.
 * Results leave as signals carrying the id from IdRole, and the content margins are folded into
 * the first and last rows for both drawing and hit tests.
 */
#include "ui/servers/server_list.h"

#include "ui/servers/server_list_accessible.h"

#include "core/servers/server_list_model.h"
#include "ui/servers/server_card.h"
#include "ui/servers/server_card_delegate.h"
#include "ui/servers/server_card_menu.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace corvane::ui {

using core::ServerListModel;

ServerList::ServerList(QWidget *parent)
    : QListView(parent)
{
    // Once for the application: lists made later are found by their class name.
    static const bool accessible = [] {
        // Installed by whichever ServerList is built first; the factory answers only for
        // ServerList objects and declines all others.
        QAccessible::installFactory(&ServerListAccessible::create);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("serverList"));
    setAccessibleName(QStringLiteral("Servers"));
    // The delegate is parented to this list and is destroyed with it.
    setItemDelegate(new ServerCardDelegate(*this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With pixel scrolling, one arrow step of the scroll bar moves 24 pixels.
    verticalScrollBar()->setSingleStep(24);
    // The selected server is the controller's, drawn from the model; the view's own selection
    // would be a second one.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // Like the cards it replaces: reached with Tab, not taken by a click from the search box.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    // Needed for the delegate's State_MouseOver and for the HoverLeave events that viewportEvent
    // watches.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
}

void ServerList::setMarksSelection(bool marks)
{
    m_marksSelection = marks;
    viewport()->update();
}

void ServerList::setContentMargins(const QMargins &margins)
{
    if (margins == m_margins)
        return;
    m_margins = margins;
    // Row heights depend on the margins through the delegate's sizeHint, so a relayout is
    // scheduled, not just a repaint.
    scheduleDelayedItemsLayout();
}

QRect ServerList::cardBoundsWithin(const QRect &rowRect, const QModelIndex &index) const
{
    // With margins (16, 8, 16, 12) and row rect (0, 0, 300×80) of the first row, the bounds become
    // left 16, right 283, top 8, bottom 79; for the last row the bottom would be 67.
    QRect bounds = rowRect.adjusted(m_margins.left(), 0, -m_margins.right(), 0);
    if (index.row() == 0)
        bounds.setTop(bounds.top() + m_margins.top());
    // index.model() is null for an invalid index, and rowCount is only asked when it is set.
    if (index.model() && index.row() == index.model()->rowCount(index.parent()) - 1)
        bounds.setBottom(bounds.bottom() - m_margins.bottom());
    return bounds;
}

QRect ServerList::cardBounds(const QModelIndex &index) const
{
    return index.isValid() ? cardBoundsWithin(visualRect(index), index) : QRect();
}

QRect ServerList::moreButtonRect(const QModelIndex &index) const
{
    return index.isValid() ? ServerCard::moreButtonRect(cardBounds(index)) : QRect();
}

QModelIndex ServerList::indexOfId(const QString &id) const
{
    if (!model())
        return {};
    // A linear scan of the top-level rows; when ids repeat, the first match is returned.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (index.data(ServerListModel::IdRole).toString() == id)
            return index;
    }
    return {};
}

QModelIndex ServerList::indexOfName(const QString &name) const
{
    if (!model())
        return {};
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (index.data(ServerListModel::NameRole).toString() == name)
            return index;
    }
    return {};
}

bool ServerList::isShownSelected(const QModelIndex &index) const
{
    // The mark comes from the model's SelectedRole, and none is shown while marking is off.
    return m_marksSelection && index.data(ServerListModel::SelectedRole).toBool();
}

QModelIndex ServerList::cardAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    // indexAt hits anywhere in the row, including margins and shadow room; cardRect narrows this
    // to the card itself, so clicks beside a card hit nothing.
    if (!index.isValid() || !ServerCard::cardRect(cardBounds(index)).contains(point))
        return {};
    return index;
}

void ServerList::tap(const QModelIndex &index)
{
    if (index.isValid())
        Q_EMIT cardTapped(index.data(ServerListModel::IdRole).toString());
}

void ServerList::openMenu(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Scrolled into view first so that the button's rectangle, and so the menu's position, are on
    // screen.
    scrollTo(index);
    // The id is captured by value, so the menu reports the server it was opened for even if rows
    // move while it is open.
    const QString id = index.data(ServerListModel::IdRole).toString();
    const QRect more = moreButtonRect(index);
    // A new menu on each call; it deletes itself when closed.
    auto *menu = new ServerCardMenu(this);
    connect(menu, &ServerCardMenu::editChosen, this, [this, id] { Q_EMIT editRequested(id); });
    connect(menu, &ServerCardMenu::deleteChosen, this, [this, id] { Q_EMIT deleteRequested(id); });
    menu->popup(QRect(viewport()->mapToGlobal(more.topLeft()), more.size()), screen());
}

void ServerList::repaintRow(const QModelIndex &index)
{
    if (index.isValid())
        viewport()->update(visualRect(index));
}

void ServerList::setMoreHovered(const QModelIndex &index)
{
    if (index == m_moreHovered)
        return;
    const QModelIndex previous = m_moreHovered;
    m_moreHovered = index;
    // Only the old and new rows are repainted, not the whole viewport.
    repaintRow(previous);
    repaintRow(index);
}

void ServerList::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are swallowed, so the base view neither moves the current row nor starts
    // anything.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint at = event->position().toPoint();
    const QModelIndex index = cardAt(at);
    const QModelIndex previous = m_pressed;
    m_pressed = index;
    m_pressedOnMore = index.isValid() && moreButtonRect(index).contains(at);
    if (index.isValid() && selectionModel())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    repaintRow(previous);
    repaintRow(index);
    event->accept();
}

void ServerList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = cardAt(at);
    setMoreHovered(index.isValid() && moreButtonRect(index).contains(at) ? index : QModelIndex());
    event->accept();
}

void ServerList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex pressed = m_pressed;
    const bool onMore = m_pressedOnMore;
    // The press state is cleared and its row repainted before any signal goes out, so a handler
    // that changes the model sees no stale press.
    m_pressed = QPersistentModelIndex();
    m_pressedOnMore = false;
    repaintRow(pressed);
    event->accept();
    // A non-left release, no recorded press, or a release over another card (or off any card) ends
    // with no action.
    if (event->button() != Qt::LeftButton || !pressed.isValid() || cardAt(at) != pressed)
        return;
    // A press that ends elsewhere is no tap, as with any button.
    if (onMore) {
        // A press that began on "more" opens the menu only if released still on the button;
        // released elsewhere on the same card, it is neither a tap nor a menu.
        if (moreButtonRect(pressed).contains(at))
            openMenu(pressed);
        return;
    }
    tap(pressed);
}

void ServerList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is a second tap, never an edit of the row.
    mousePressEvent(event);
}

void ServerList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current row, the key falls through to QListView's handling.
        if (current.isValid()) {
            tap(current);
            return;
        }
        break;
    case Qt::Key_Menu:
        // Always consumed; openMenu ignores an invalid index, so with no current row nothing
        // opens.
        openMenu(current);
        return;
    case Qt::Key_F10:
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            openMenu(current);
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void ServerList::contextMenuEvent(QContextMenuEvent *event)
{
    // Arrives from the viewport, in its coordinates.
    const QModelIndex index
        = event->reason() == QContextMenuEvent::Mouse ? cardAt(event->pos()) : currentIndex();
    openMenu(index);
    event->accept();
}

void ServerList::leaveEvent(QEvent *event)
{
    // Without this the "more" button would stay highlighted after the pointer leaves the list.
    setMoreHovered({});
    QListView::leaveEvent(event);
}

bool ServerList::viewportEvent(QEvent *event)
{
    // The same clearing for leaves that only the viewport receives.
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
        setMoreHovered({});
    return QListView::viewportEvent(event);
}

} // namespace corvane::ui
