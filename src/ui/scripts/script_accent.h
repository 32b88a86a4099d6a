#pragma once

#include "ui/theme/theme_colors.h"

#include <QString>

namespace corvane::ui {

// The green of the scripts pages (upload, section titles, the command), readable in both themes.
inline QColor scriptGreen(const ThemeColors &colors)
{
    return colors.dark ? QColor(0x66, 0xBB, 0x6A) : QColor(0x2E, 0x7D, 0x32);
}

// A filled button in the colour, white text: what the theme's own kinds do not offer.
inline QString filledButtonStyle(const QColor &fill)
{
    return QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                          " border-radius: 8px; padding: 8px 16px; font-weight: 600; }"
                          " QPushButton:hover { background-color: %2; }"
                          " QPushButton:disabled { background-color: %3; }")
        .arg(fill.name(), fill.darker(112).name(), withAlpha(fill, 0.45).name(QColor::HexArgb));
}

} // namespace corvane::ui
