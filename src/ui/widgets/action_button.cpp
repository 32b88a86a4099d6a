/*
 * Makes a push button with an icon drawn in the theme's colours. The "kind" property selects the
 * style sheet's primary or outlined rule. The icon's colour depends on both the kind and the
 * window's theme, so it is redrawn when the kind, the glyph or the theme changes.
 */
#include "ui/widgets/action_button.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QStyle>

namespace corvane::ui {

namespace {
const char *kindName(ActionButton::Kind kind)
{
    // Every kind other than primary maps to "outlined". Both strings must match the kind selectors
    // in the style sheet template.
    return kind == ActionButton::Kind::primary ? "primary" : "outlined";
}
} // namespace

ActionButton::ActionButton(MaterialIcon glyph, const QString &label, Kind kind, QWidget *parent)
    : QPushButton(label, parent)
    , m_glyph(glyph)
    , m_kind(kind)
{
    setProperty("kind", QString::fromLatin1(kindName(kind)));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    refreshIcon();
}

void ActionButton::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    setProperty("kind", QString::fromLatin1(kindName(kind)));
    // Property selectors of the style sheet are only re-read on a new polish.
    style()->unpolish(this);
    style()->polish(this);
    // The icon colour follows the kind, so it is redrawn after the restyle.
    refreshIcon();
}

void ActionButton::setGlyph(MaterialIcon glyph)
{
    m_glyph = glyph;
    refreshIcon();
}

bool ActionButton::event(QEvent *event)
{
    // The base class handles the event first, so the window palette is already new by the time
    // refreshIcon() reads it. The base class's result is returned unchanged.
    const bool handled = QPushButton::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void ActionButton::refreshIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    // A primary button is filled with the primary colour, so its icon uses onPrimary. An outlined
    // button's icon uses the primary colour, like its border and text.
    setIcon(Icons::icon(m_glyph, m_kind == Kind::primary ? colors.onPrimary : colors.primary));
}

} // namespace corvane::ui
