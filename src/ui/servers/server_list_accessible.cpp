/*
 * Accessible interface of a ServerList as a List whose children are one ServerCardAccessible per
 * model row. Children are created on first request and registered with QAccessible, and their ids
 * are kept in a row-keyed map so that repeated requests for a row return the same object. All
 * registered ids are released when this interface is destroyed.
 */
#include "ui/servers/server_list_accessible.h"

#include "ui/servers/server_card_accessible.h"
#include "ui/servers/server_list.h"

namespace corvane::ui {

ServerListAccessible::ServerListAccessible(ServerList *list)
    : QAccessibleWidget(list, QAccessible::List)
{}

ServerListAccessible::~ServerListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *ServerListAccessible::create(const QString &className, QObject *object)
{
    auto *list = qobject_cast<ServerList *>(object);
    // The factory is asked about many objects; only an object whose class name is exactly
    // ServerList's gets this interface.
    if (!list || className != QLatin1String(ServerList::staticMetaObject.className()))
        return nullptr;
    return new ServerListAccessible(list);
}

ServerList *ServerListAccessible::list() const
{
    return static_cast<ServerList *>(widget());
}

int ServerListAccessible::childCount() const
{
    return list()->model() ? list()->model()->rowCount() : 0;
}

QAccessibleInterface *ServerListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Entries are keyed by row number only and kept as rows change; the card reads its data live,
    // so it follows whatever now sits at that row.
    const auto found = m_children.constFind(index);
    if (found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    auto *card = new ServerCardAccessible(list(), index);
    // Registering hands the card to QAccessible's cache; the stored id lets the destructor remove
    // it later.
    m_children.insert(index, QAccessible::registerAccessibleInterface(card));
    return card;
}

int ServerListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *card = dynamic_cast<const ServerCardAccessible *>(child);
    // A card belonging to another list has a different parent interface and is rejected.
    if (!card || !card->isValid() || card->parent() != this)
        return -1;
    return card->row();
}

QAccessibleInterface *ServerListAccessible::childAt(int x, int y) const
{
    // QAccessible passes screen coordinates, while indexAt wants viewport coordinates; unlike
    // cardAt, the margins and shadow room count as part of the row here.
    const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

} // namespace corvane::ui
