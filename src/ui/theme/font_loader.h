#pragma once

#include <QStringList>

namespace corvane::ui {

// Makes the application's font families available: the bundled heading font, and the icon font
// when fontconfig does not already know it. Body text uses the system's Inter.
class FontLoader final
{
public:
    FontLoader() = delete;

    // Safe to call more than once. Returns the families it registered.
    static QStringList load();

    static QString iconFontPath();
};

} // namespace corvane::ui
