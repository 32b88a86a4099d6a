#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace corvane::ui {

class FileEntriesView;

// A FileEntriesView for assistive technology: a list whose children are the entries it paints,
// one FileEntryAccessible each, rather than the widgets it is built from.
class FileEntriesAccessible final : public QAccessibleWidget
{
public:
    explicit FileEntriesAccessible(FileEntriesView *view);
    ~FileEntriesAccessible() override;
    Q_DISABLE_COPY_MOVE(FileEntriesAccessible)

    // For QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    FileEntriesView *view() const;

    // Made when first asked for and kept until the view goes; each stands for a position in
    // the list, so a new listing reuses them.
    mutable QHash<int, QAccessible::Id> m_children;
};

} // namespace corvane::ui
