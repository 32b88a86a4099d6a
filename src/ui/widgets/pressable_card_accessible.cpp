#include "ui/widgets/pressable_card_accessible.h"

#include "ui/widgets/pressable_card.h"

namespace corvane::ui {

PressableCardAccessible::PressableCardAccessible(PressableCard *card)
    : QAccessibleWidget(card, QAccessible::Button)
{}

QAccessibleInterface *PressableCardAccessible::create(const QString &className, QObject *object)
{
    auto *card = qobject_cast<PressableCard *>(object);
    if (!card || className != QLatin1String(PressableCard::staticMetaObject.className()))
        return nullptr;
    return new PressableCardAccessible(card);
}

PressableCard *PressableCardAccessible::card() const
{
    return static_cast<PressableCard *>(widget());
}

QStringList PressableCardAccessible::actionNames() const
{
    QStringList names;
    if (card()->isEnabled()) {
        names << pressAction();
        if (card()->hasLongPress())
            names << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void PressableCardAccessible::doAction(const QString &actionName)
{
    if (!card()->isEnabled())
        return;
    if (actionName == pressAction())
        card()->tap();
    else if (actionName == showMenuAction() && card()->hasLongPress())
        card()->longPress();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList PressableCardAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    if (actionName == showMenuAction())
        return {QStringLiteral("Menu")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace corvane::ui
