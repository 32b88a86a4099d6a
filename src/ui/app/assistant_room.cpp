/*
 * Finds the window's assistant button by its object name and reports its rectangle relative to a
 * given widget.
 */
#include "ui/app/assistant_room.h"

#include <QWidget>

namespace corvane::ui {

QWidget *AssistantRoom::button(const QWidget &widget)
{
    const auto found = widget.window()->findChildren<QWidget *>(QStringLiteral("aiChatButton"));
    for (QWidget *candidate : found) {
        // A match inside the widget itself is skipped; the first match elsewhere in the window
        // wins.
        if (!widget.isAncestorOf(candidate))
            return candidate;
    }
    return nullptr;
}

QRect AssistantRoom::buttonIn(const QWidget &widget)
{
    const QWidget *found = button(widget);
    if (!found || !found->isVisible())
        return {};
    // Both points are mapped into window coordinates and subtracted.
    const QPoint at
        = found->mapTo(widget.window(), QPoint(0, 0)) - widget.mapTo(widget.window(), QPoint(0, 0));
    return {at, found->size()};
}

} // namespace corvane::ui
