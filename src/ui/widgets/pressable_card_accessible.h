#pragma once

#include <QAccessibleWidget>

namespace corvane::ui {

class PressableCard;

// A PressableCard for assistive technology: a button whose press is the card's tap and whose
// menu is its long press.
class PressableCardAccessible final : public QAccessibleWidget
{
public:
    explicit PressableCardAccessible(PressableCard *card);

    // For QAccessible::installFactory; subclasses of the card are found through it too.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};

} // namespace corvane::ui
