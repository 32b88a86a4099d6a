#pragma once

#include "term/terminal_color.h"

#include <QColor>

#include <array>

namespace corvane::ui {

// The terminal's own colours. They are the same in the light and the dark theme of the
// application: a terminal is black with light text either way, as programs expect.
struct TerminalTheme
{
    QColor cursor;
    QColor selection;
    QColor foreground;
    QColor background;
    QColor titleBar; // the bar above the terminal
    std::array<QColor, 16>
        ansi; // black, red, green, yellow, blue, magenta, cyan, white; then bright

    static TerminalTheme standard();

    // The colour a cell asks for; the default colours are the theme's foreground or background.
    QColor color(const term::TerminalColor &color, bool isForeground) const;
};

} // namespace corvane::ui
