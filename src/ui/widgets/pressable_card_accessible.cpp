/*
 * Gives PressableCard an accessible Button role with two actions, press and show menu, which emit
 * the card's tapped and longPressed signals.
 */
#include "ui/widgets/pressable_card_accessible.h"

#include "ui/widgets/pressable_card.h"

namespace corvane::ui {

PressableCardAccessible::PressableCardAccessible(PressableCard *card)
    : QAccessibleWidget(card, QAccessible::Button)
{}

QAccessibleInterface *PressableCardAccessible::create(const QString &className, QObject *object)
{
    auto *card = qobject_cast<PressableCard *>(object);
    // Qt asks again with each base class name, so a subclass matches once the walk reaches
    // PressableCard.
    if (!card || className != QLatin1String(PressableCard::staticMetaObject.className()))
        return nullptr;
    return new PressableCardAccessible(card);
}

QStringList PressableCardAccessible::actionNames() const
{
    return {pressAction(), showMenuAction()};
}

void PressableCardAccessible::doAction(const QString &actionName)
{
    auto *card = static_cast<PressableCard *>(widget());
    // A disabled card ignores both actions.
    if (!card->isEnabled())
        return;
    if (actionName == pressAction())
        Q_EMIT card->tapped();
    else if (actionName == showMenuAction())
        Q_EMIT card->longPressed();
}

} // namespace corvane::ui
