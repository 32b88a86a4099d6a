#pragma once

#include <QColor>

class QEvent;
class QPalette;
class QWidget;

namespace corvane::ui {

// The colours of one theme. Widgets that paint by hand read them from their own palette through
// of(), so they follow a theme switch like every styled widget does.
struct ThemeColors
{
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor error;
    QColor success;
    QColor warning;

    QColor background; // page
    QColor surface;    // cards, fields, dialogs
    QColor surfaceAlt; // hovered rows, field fill, chips
    QColor border;

    QColor heading;
    QColor body;
    QColor muted; // hints, captions, placeholders

    // The toast and tooltip card, which stands out against both page colours.
    QColor inverseSurface;
    QColor onInverse;

    static ThemeColors light();
    static ThemeColors darkTheme();
    static ThemeColors forMode(bool dark) { return dark ? darkTheme() : light(); }

    // The theme a palette was built from; AppTheme's palettes are told apart by their page
    // colour.
    static ThemeColors of(const QPalette &palette);
    // The theme the widget's window shows.
    static ThemeColors of(const QWidget &widget);
};

// Whether the event tells a widget that the theme changed. Palette changes reach widgets in no
// particular order, so a widget may hear of its own before its window's; the style change that
// follows reaches each once every palette is new. Widgets that paint with ThemeColors::of()
// refresh on both.
bool isThemeChange(const QEvent *event);

// The colour at the given opacity, from 0 (clear) to 1 (solid).
QColor withAlpha(QColor colour, qreal alpha);

} // namespace corvane::ui
