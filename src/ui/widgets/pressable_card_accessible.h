#pragma once

#include <QAccessibleWidget>

namespace corvane::ui {

class PressableCard;

// What assistive technology sees of a pressable card: a button named by the card's accessible
// name and described by its description, whose press action taps the card and, where a long
// press does something, whose menu action long-presses it.
class PressableCardAccessible final : public QAccessibleWidget
{
public:
    explicit PressableCardAccessible(PressableCard *card);

    // For QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    PressableCard *card() const;
};

} // namespace corvane::ui
