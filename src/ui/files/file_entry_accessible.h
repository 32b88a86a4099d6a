#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace corvane::ui {

class FileEntriesView;

// One painted entry of a FileEntriesView as assistive technology sees it: a list item named
// after the file, described by its kind and size, that can be opened (a folder is entered, a
// file offers its options) or asked for its options.
class FileEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    FileEntryAccessible(FileEntriesView *view, int index);

    int index() const { return m_index; }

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
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<FileEntriesView> m_view;
    int m_index;
};

} // namespace corvane::ui
