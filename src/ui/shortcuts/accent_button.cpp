/*
 * Builds an icon-only tool button coloured by its Accent. The icon and background are repainted on
 * every theme change, using the colour that accentColor picks from the current ThemeColors.
 */
#include "ui/shortcuts/accent_button.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>

namespace corvane::ui {

AccentButton::AccentButton(
    MaterialIcon glyph, const QString &toolTip, Accent accent, int iconSize, QWidget *parent)
    : QToolButton(parent)
    , m_glyph(glyph)
    , m_accent(accent)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setIconSize(QSize(iconSize, iconSize));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a mouse click does not give it focus.
    setFocusPolicy(Qt::TabFocus);
    refreshIcon();
}

bool AccentButton::event(QEvent *event)
{
    const bool handled = QToolButton::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void AccentButton::refreshIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor colour = accentColor(m_accent, colors);
    setIcon(Icons::icon(m_glyph, colour));
    // The resting background is the colour at 12% opacity; on hover it rises to 24%.
    const QString sheet
        = QStringLiteral("QToolButton { background: %1; border-radius: 8px; padding: 6px; }"
                         "QToolButton:hover { background: %2; }")
              .arg(withAlpha(colour, 0.12).name(QColor::HexArgb),
                   withAlpha(colour, 0.24).name(QColor::HexArgb));
    // Setting a sheet restyles the button, which comes back here.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace corvane::ui
