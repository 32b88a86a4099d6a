#pragma once

#include "ui/theme/theme_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace corvane::ui {

// The two themes: their palettes, their fonts, and how one is put on the whole application.
class AppTheme final
{
public:
    AppTheme() = delete;

    static QString headingFamily(); // headings, titles and display text
    static QString bodyFamily();    // body text and labels
    static QString monoFamily();    // terminal output, keys, fingerprints

    static QPalette palette(const ThemeColors &colors);
    static QFont bodyFont();
    static QFont headingFont(int pixelSize, QFont::Weight weight = QFont::DemiBold);
    static QFont monoFont(int pixelSize = 13);

    // Restyles every widget at once: open pages take the new colours without being rebuilt.
    static void apply(QApplication &app, const ThemeColors &colors);
};

} // namespace corvane::ui
