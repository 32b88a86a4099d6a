#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace corvane::ui {

class ServerList;

// The server list as assistive technology sees it: a list whose items are its server cards,
// each with the actions a tap and the "more" button give (ServerCardAccessible). The view's own
// item interface would only offer to select a row, which this list does not do.
class ServerListAccessible final : public QAccessibleWidget
{
public:
    explicit ServerListAccessible(ServerList *list);
    ~ServerListAccessible() override;
    Q_DISABLE_COPY_MOVE(ServerListAccessible)

    // For QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    ServerList *list() const;

    mutable QHash<int, QAccessible::Id> m_children;
};

} // namespace corvane::ui
