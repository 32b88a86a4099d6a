/*
 * Exposes one row of a ServerList to assistive technology, keeping only a guarded pointer to the
 * list and a row number and reading everything else live on each query. Text comes from the
 * model's accessible roles, geometry and state from the list's card layout, and the two actions
 * call back into the list's press and openMenu. When the list or the row is gone, queries return
 * empty values or an invalid state.
 */
#include "ui/servers/server_card_accessible.h"

#include "ui/servers/server_list.h"

#include <QWindow>

namespace corvane::ui {

ServerCardAccessible::ServerCardAccessible(ServerList *list, int row)
    : m_list(list)
    , m_row(row)
{}

QModelIndex ServerCardAccessible::index() const
{
    if (!m_list || !m_list->model())
        return {};
    // The index is looked up afresh on every call, so this interface describes whatever server
    // sits at m_row now, and it turns invalid once the list, its model or that row no longer
    // exists.
    return m_list->model()->index(m_row, 0);
}

bool ServerCardAccessible::isValid() const
{
    return index().isValid();
}

QWindow *ServerCardAccessible::window() const
{
    // The top-level widget's windowHandle, which belongs to the whole window and not to the list.
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *ServerCardAccessible::parent() const
{
    // For a ServerList this yields the ServerListAccessible built by the installed factory, which
    // ServerListAccessible::indexOfChild compares against itself.
    return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
}

QString ServerCardAccessible::text(QAccessible::Text t) const
{
    const QModelIndex row = index();
    if (!row.isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        // Only Name and Description are answered, both from the model; every other text kind is
        // empty.
        return row.data(Qt::AccessibleTextRole).toString();
    case QAccessible::Description:
        return row.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

QRect ServerCardAccessible::rect() const
{
    const QModelIndex row = index();
    if (!row.isValid())
        return {};
    const QRect area = m_list->cardBounds(row);
    // cardBounds is in viewport coordinates, so it is mapped through the viewport, not the list,
    // to get screen coordinates.
    return {m_list->viewport()->mapToGlobal(area.topLeft()), area.size()};
}

QAccessible::State ServerCardAccessible::state() const
{
    QAccessible::State state;
    const QModelIndex row = index();
    if (!row.isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selected = m_list->isShownSelected(row);
    state.focused = m_list->hasFocus() && m_list->currentIndex() == row;
    // A row scrolled out of the viewport is reported offscreen but stays focusable.
    if (!m_list->visualRect(row).intersects(m_list->viewport()->rect()))
        state.offscreen = true;
    return state;
}

void *ServerCardAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList ServerCardAccessible::actionNames() const
{
    // A disabled list offers no actions, and doAction ignores them.
    if (!isValid() || !m_list->isEnabled())
        return {};
    return {pressAction(), showMenuAction()};
}

void ServerCardAccessible::doAction(const QString &actionName)
{
    const QModelIndex row = index();
    if (!row.isValid() || !m_list->isEnabled())
        return;
    if (actionName == pressAction())
        m_list->press(row);
    else if (actionName == showMenuAction())
        m_list->openMenu(row);
}

QStringList ServerCardAccessible::keyBindingsForAction(const QString &actionName) const
{
    // These are the keys ServerList::keyPressEvent maps to tap and openMenu.
    if (actionName == pressAction())
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    if (actionName == showMenuAction())
        return {QStringLiteral("Menu")};
    return {};
}

} // namespace corvane::ui
