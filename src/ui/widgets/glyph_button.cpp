/*
 * A tool button whose icon is a font glyph in one of three theme colours. The icon is rebuilt at
 * construction, when a new glyph is set and on each theme change, because its colour is fixed when
 * the icon is made.
 */
#include "ui/widgets/glyph_button.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>

namespace corvane::ui {

GlyphButton::GlyphButton(
    MaterialIcon glyph, const QString &toolTip, int iconSize, Tone tone, QWidget *parent)
    : QToolButton(parent)
    , m_glyph(glyph)
    , m_tone(tone)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setIconSize(QSize(iconSize, iconSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    refreshIcon();
}

void GlyphButton::setGlyph(MaterialIcon glyph)
{
    m_glyph = glyph;
    refreshIcon();
}

bool GlyphButton::event(QEvent *event)
{
    const bool handled = QToolButton::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void GlyphButton::refreshIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    // Any tone other than heading or primary gets the muted colour.
    const QColor colour = m_tone == Tone::heading   ? colors.heading
                          : m_tone == Tone::primary ? colors.primary
                                                    : colors.muted;
    setIcon(Icons::icon(m_glyph, colour));
}

} // namespace corvane::ui
