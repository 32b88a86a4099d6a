/*
 * A fixed-size round button painted entirely in paintEvent from the theme's colours, under a drop
 * shadow effect.
 */
#include "ui/widgets/floating_button.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace corvane::ui {

namespace {
constexpr int buttonGlyphSize = 26;
}

FloatingButton::FloatingButton(MaterialIcon glyph, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    // It takes focus from Tab but not from clicks, so a click leaves focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(diameter, diameter);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
}

void FloatingButton::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QColor fill = colors.primary;
    // Pressed takes precedence over hovered. Dark themes lighten the fill and light themes darken
    // it; lighter(124), for example, gives 124% brightness.
    if (isDown())
        fill = colors.dark ? fill.lighter(124) : fill.darker(122);
    else if (underMouse())
        fill = colors.dark ? fill.lighter(112) : fill.darker(110);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(colors.heading, 2) : Qt::NoPen);
    painter.setBrush(fill);
    // The 1-pixel inset keeps the 2-pixel focus pen, which is centred on the outline, inside the
    // widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // (56 - 26) / 2 = 15 centres the glyph.
    const int offset = (diameter - buttonGlyphSize) / 2;
    painter.drawPixmap(
        offset,
        offset,
        Icons::pixmap(m_glyph, colors.onPrimary, buttonGlyphSize, devicePixelRatioF()));
}

} // namespace corvane::ui
