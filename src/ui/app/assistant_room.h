#pragma once

#include <QRect>

class QWidget;

namespace corvane::ui {

// The window's assistant button floats over every page at the bottom right. Parts of the
// server screens that would sit under it (the bottom bar, the add button, the options sheet's
// last row) ask where it is and make room.
class AssistantRoom final
{
public:
    AssistantRoom() = delete;

    // The button's rectangle in the widget's coordinates; null when there is none showing.
    static QRect buttonIn(const QWidget &widget);
    // The button itself, for watching it move; null when the window has none.
    static QWidget *button(const QWidget &widget);
};

} // namespace corvane::ui
