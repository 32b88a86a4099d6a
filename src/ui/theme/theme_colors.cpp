/*
 * Defines the two fixed sets of theme colours. It also works out which set a palette or a widget's
 * window shows, and provides small helpers for theme-change events and opacity.
 */
#include "ui/theme/theme_colors.h"

#include <QEvent>

#include <QPalette>
#include <QWidget>

namespace corvane::ui {

namespace {
// The value is read as 0xAARRGGBB, as QColor::fromRgba expects, so the top byte is alpha.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}
} // namespace

ThemeColors ThemeColors::light()
{
    ThemeColors c;
    c.dark = false;
    c.primary = argb(0xFF0575E6);
    c.onPrimary = argb(0xFFFFFFFF);
    c.secondary = argb(0xFF9D4EDD);
    c.error = argb(0xFFFF5252);
    c.success = argb(0xFF16A34A);
    c.warning = argb(0xFFF59E0B);
    c.background = argb(0xFFF8FAFE);
    c.surface = argb(0xFFFFFFFF);
    c.surfaceAlt = argb(0xFFF1F4F9);
    c.border = argb(0xFFE2E8F0);
    c.heading = argb(0xFF1A1F36);
    c.body = argb(0xFF4A5568);
    c.muted = argb(0xFF8A94A6);
    c.inverseSurface = argb(0xFF1A1F36);
    c.onInverse = argb(0xFFFFFFFF);
    return c;
}

ThemeColors ThemeColors::darkTheme()
{
    ThemeColors c;
    c.dark = true;
    c.primary = argb(0xFF6A9955);
    c.onPrimary = argb(0xFF000000);
    c.secondary = argb(0xFF9D4EDD);
    c.error = argb(0xFFFF5252);
    c.success = argb(0xFF6A9955);
    c.warning = argb(0xFFE0A93B);
    c.background = argb(0xFF1E1E1E);
    c.surface = argb(0xFF1E1E1E);
    c.surfaceAlt = argb(0xFF2A2A2B);
    c.border = argb(0xFF3A3A3C);
    c.heading = argb(0xFFE6E6E6);
    c.body = argb(0xFFE6E6E6);
    c.muted = argb(0xFF9B9B9B);
    c.inverseSurface = argb(0xFF323234);
    c.onInverse = argb(0xFFF2F2F2);
    return c;
}

ThemeColors ThemeColors::of(const QPalette &palette)
{
    // Only the window colour is consulted. Any palette whose window lightness (0–255) is below 128
    // maps to the dark theme, and every other palette maps to the light one, so an arbitrary
    // palette still yields one of the two themes.
    return forMode(palette.color(QPalette::Window).lightness() < 128);
}

ThemeColors ThemeColors::of(const QWidget &widget)
{
    // The window's palette, not the widget's: the style sheet recolours the palette of a styled
    // widget (a primary button's window colour is the primary colour) but a window keeps the
    // page or dialog colour.
    return of(widget.window()->palette());
}

bool isThemeChange(const QEvent *event)
{
    // A true result for either event type means a widget refreshes twice per theme switch, which
    // the header's ordering note relies on.
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    // Only the alpha changes and red, green and blue stay as they were. The colour arrives by
    // value, so the caller's own colour is left untouched.
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace corvane::ui
