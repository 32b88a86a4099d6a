/*
 * Exposes FileEntriesView to assistive technology as a list whose children are its painted
 * entries. One FileEntryAccessible is made per position, on first request. Each is registered with
 * QAccessible, and its id is cached in m_children by index. These interfaces are deleted together
 * when this one is destroyed.
 */
#include "ui/files/file_entries_accessible.h"

#include "ui/files/file_entries_view.h"
#include "ui/files/file_entry_accessible.h"

namespace corvane::ui {

FileEntriesAccessible::FileEntriesAccessible(FileEntriesView *view)
    : QAccessibleWidget(view, QAccessible::List)
{}

// The children are registered interfaces, so they are released through QAccessible by id.
FileEntriesAccessible::~FileEntriesAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

// Returns null for any other object or class, so Qt uses another factory for it.
QAccessibleInterface *FileEntriesAccessible::create(const QString &className, QObject *object)
{
    auto *view = qobject_cast<FileEntriesView *>(object);
    if (!view || className != QLatin1String(FileEntriesView::staticMetaObject.className()))
        return nullptr;
    return new FileEntriesAccessible(view);
}

FileEntriesView *FileEntriesAccessible::view() const
{
    return static_cast<FileEntriesView *>(widget());
}

int FileEntriesAccessible::childCount() const
{
    return view()->count();
}

QAccessibleInterface *FileEntriesAccessible::child(int index) const
{
    // An index outside the current entry count gets no child, even if one was cached for it
    // earlier.
    if (index < 0 || index >= view()->count())
        return nullptr;
    const auto found = m_children.constFind(index);
    if (found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    auto *entry = new FileEntryAccessible(view(), index);
    // Registering gives the id that is cached, so later calls for this index return the same
    // interface.
    m_children.insert(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
}

int FileEntriesAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Anything other than a valid entry whose parent is this list gets -1.
    const auto *entry = dynamic_cast<const FileEntryAccessible *>(child);
    if (!entry || !entry->isValid() || entry->parent() != this)
        return -1;
    return entry->index();
}

QAccessibleInterface *FileEntriesAccessible::childAt(int x, int y) const
{
    // Qt passes screen coordinates, while the view's hit test works in viewport coordinates. A
    // miss gives -1, which child() turns into null.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    return child(view()->indexAt(local));
}

} // namespace corvane::ui
