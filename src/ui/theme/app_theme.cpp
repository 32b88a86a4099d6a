#include "ui/theme/app_theme.h"

#include "ui/theme/app_style_sheet.h"

#include <QApplication>

// The style sheet's images live in the static UI library, whose resource object the linker
// would drop without a reference to it.
static void initThemeResources()
{
    Q_INIT_RESOURCE(theme);
}

namespace corvane::ui {

QString AppTheme::headingFamily()
{
    return QStringLiteral("Plus Jakarta Sans");
}

QString AppTheme::bodyFamily()
{
    return QStringLiteral("Inter");
}

QString AppTheme::monoFamily()
{
    return QStringLiteral("JetBrains Mono");
}

QPalette AppTheme::palette(const ThemeColors &c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.body);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceAlt);
    p.setColor(QPalette::Text, c.heading);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.heading);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.secondary);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.onInverse);
    p.setColor(QPalette::PlaceholderText, c.muted);

    // The bevel roles only feed the base style's frames; derive them from the border colour.
    p.setColor(QPalette::Light, c.surface);
    p.setColor(QPalette::Midlight, c.surfaceAlt);
    p.setColor(QPalette::Mid, c.border);
    p.setColor(QPalette::Dark, c.border.darker(130));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, c.dark ? 160 : 60));

    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.muted);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.border);
    return p;
}

QFont AppTheme::bodyFont()
{
    QFont font(bodyFamily());
    font.setPixelSize(14);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont AppTheme::headingFont(int pixelSize, QFont::Weight weight)
{
    QFont font(headingFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont AppTheme::monoFont(int pixelSize)
{
    QFont font(monoFamily());
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::Monospace);
    return font;
}

void AppTheme::apply(QApplication &app, const ThemeColors &colors)
{
    static const bool resourcesReady = (initThemeResources(), true);
    Q_UNUSED(resourcesReady);
    // Palette first: the style sheet only overrides what it names, the rest comes from here.
    QApplication::setPalette(palette(colors));
    app.setStyleSheet(AppStyleSheet::build(colors));
}

} // namespace corvane::ui
