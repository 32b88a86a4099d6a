#pragma once

#include "ui/theme/theme_colors.h"

namespace corvane::ui {

// The colours that tell the shortcut actions apart: green runs, blue edits, purple copies and
// red deletes, each taken from the theme where it has one.
enum class Accent { green, blue, purple, red };

inline QColor accentColor(Accent accent, const ThemeColors &colors)
{
    switch (accent) {
    case Accent::green:
        return colors.dark ? QColor(0x4C, 0xAF, 0x50) : colors.success;
    case Accent::blue:
        return colors.dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x1E, 0x88, 0xE5);
    case Accent::purple:
        return colors.secondary;
    case Accent::red:
        return colors.error;
    }
    return colors.primary;
}

} // namespace corvane::ui
