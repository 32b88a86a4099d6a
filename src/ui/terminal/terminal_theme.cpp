/*
 * Builds the fixed terminal palette and turns the colour a cell asks for into a QColor. Default
 * colours become the theme's foreground or background. Indexes below 16 come from the
 * sixteen-entry table that standard() fills, and higher indexes from the computed xterm cube and
 * grey ramp. RGB colours pass straight through.
 */
#include "ui/terminal/terminal_theme.h"

namespace corvane::ui {

namespace {

// The constants are written alpha first, as 0xAARRGGBB, which is the layout QColor::fromRgba
// reads.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The xterm palette above the sixteen named colours: a 6x6x6 cube, then 24 greys.
QColor extendedColor(int index)
{
    if (index < 232) {
        // Example: index 196 gives cube 180, whose digits in base 6 are 5, 0, 0, so the colour is
        // (255, 0, 0). Index 16 is black and 231 is white.
        const int cube = index - 16;
        // Step 0 is 0, and steps 1 to 5 are 95, 135, 175, 215 and 255.
        const auto level = [](int step) { return step == 0 ? 0 : 55 + step * 40; };
        return QColor(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    // The greys rise in tens, from 8 at index 232 to 238 at index 255.
    const int grey = 8 + (index - 232) * 10;
    return QColor(grey, grey, grey);
}

} // namespace

TerminalTheme TerminalTheme::standard()
{
    TerminalTheme theme;
    theme.cursor = argb(0xFF00FF00);
    theme.selection = argb(0x33FFFFFF);
    theme.foreground = argb(0xFFFFFFFF);
    theme.background = argb(0xFF000000);
    theme.titleBar = argb(0xFF1E1E1E);
    theme.ansi = {argb(0xFF0C0C0C),
                  argb(0xFFCD3131),
                  argb(0xFF0DBC79),
                  argb(0xFFE5E510),
                  argb(0xFF2472C8),
                  argb(0xFFBC3FBC),
                  argb(0xFF11A8CD),
                  argb(0xFFE5E5E5),
                  argb(0xFF666666),
                  argb(0xFFF14C4C),
                  argb(0xFF23D18B),
                  argb(0xFFF5F543),
                  argb(0xFF3B8EEA),
                  argb(0xFFD670D6),
                  argb(0xFF29B8DB),
                  argb(0xFFFFFFFF)};
    return theme;
}

QColor TerminalTheme::color(const term::TerminalColor &color, bool isForeground) const
{
    using Kind = term::TerminalColor::Kind;
    switch (color.kind) {
    case Kind::Default:
        return isForeground ? foreground : background;
    case Kind::Indexed:
        return color.index() < 16 ? ansi[color.index()] : extendedColor(color.index());
    case Kind::Rgb:
        return QColor(color.red, color.green, color.blue);
    }
    // Reached only if the kind holds a value the switch does not list.
    return foreground;
}

} // namespace corvane::ui
