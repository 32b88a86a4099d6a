#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QModelIndex>
#include <QPointer>

namespace corvane::ui {

class ServerList;

// One painted card of a ServerList as assistive technology sees it: an item named after the
// server and described by its address, whose press action taps the card (selects or opens the
// server) and whose menu action opens the card's "Edit"/"Delete" menu.
class ServerCardAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ServerCardAccessible(ServerList *list, int row);

    int row() const { return m_row; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QModelIndex index() const;

    QPointer<ServerList> m_list;
    int m_row;
};

} // namespace corvane::ui
