/*
 * Exposes one painted entry of a FileEntriesView to assistive technology by its index, reading the
 * name, description, geometry and actions from the view on every call instead of keeping copies.
 * The view is held through a QPointer and the list can change under a kept index, so each query
 * checks isValid first and answers empty or invalid once the view is gone or the index lies past
 * the current count.
 */
#include "ui/files/file_entry_accessible.h"

#include "ui/files/file_entries_view.h"

#include <QWidget>
#include <QWindow>

namespace corvane::ui {

FileEntryAccessible::FileEntryAccessible(FileEntriesView *view, int index)
    : m_view(view)
    , m_index(index)
{}

bool FileEntryAccessible::isValid() const
{
    return m_view && m_index < m_view->count();
}

QWindow *FileEntryAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *FileEntryAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

QString FileEntryAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        return m_view->itemAt(m_index).name;
    case QAccessible::Description:
        return m_view->description(m_index);
    default:
        return {};
    }
}

QRect FileEntryAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect area = m_view->itemRect(m_index);
    // itemRect is in viewport coordinates, while accessibility expects screen coordinates, so only
    // the top-left corner is mapped and the size is kept.
    return {m_view->viewport()->mapToGlobal(area.topLeft()), area.size()};
}

QAccessible::State FileEntryAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    // An entry scrolled wholly out of the viewport is reported offscreen.
    if (!m_view->itemRect(m_index).intersects(m_view->viewport()->rect()))
        state.offscreen = true;
    return state;
}

void *FileEntryAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList FileEntryAccessible::actionNames() const
{
    return {pressAction(), showMenuAction()};
}

void FileEntryAccessible::doAction(const QString &actionName)
{
    if (!isValid())
        return;
    if (actionName == pressAction())
        m_view->activate(m_index);
    else if (actionName == showMenuAction())
        m_view->requestOptions(m_index);
}

} // namespace corvane::ui
