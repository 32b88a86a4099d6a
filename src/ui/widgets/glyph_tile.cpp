/*
 * A fixed square widget that paints a rounded tile with a centred glyph, both proportioned to its
 * size. It ignores the mouse and has a transparent background, so it only decorates its parent.
 */
#include "ui/widgets/glyph_tile.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

namespace {
constexpr qreal glyphRatio = 0.55;
constexpr qreal radiusRatio = 0.28;
} // namespace

GlyphTile::GlyphTile(MaterialIcon glyph, int size, Fill fill, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_fill(fill)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphTile::setGradient(const QColor &light, const QColor &dark)
{
    // Setting colours also switches the fill to gradient, whatever fill was given at construction.
    m_fill = Fill::gradient;
    m_light = light;
    m_dark = dark;
    update();
}

void GlyphTile::setGlyph(MaterialIcon glyph)
{
    m_glyph = glyph;
    update();
}

QSize GlyphTile::sizeHint() const
{
    return {m_size, m_size};
}

void GlyphTile::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QRectF tile(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QColor glyphColour;
    switch (m_fill) {
    case Fill::soft: {
        painter.setBrush(withAlpha(colors.primary, colors.dark ? 0.20 : 0.10));
        glyphColour = colors.primary;
        break;
    }
    case Fill::primary:
    case Fill::gradient: {
        // Primary and gradient share the same diagonal gradient from top-left to bottom-right;
        // only their colours differ.
        const bool own = m_fill == Fill::gradient;
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, own ? m_light : colors.primary.lighter(118));
        gradient.setColorAt(1, own ? m_dark : colors.primary.darker(112));
        painter.setBrush(gradient);
        glyphColour = own ? QColor(Qt::white) : colors.onPrimary;
        break;
    }
    }
    // For size 48: the radius is 13.44, the glyph is qRound(26.4) = 26, and the offset is (48 -
    // 26) / 2 = 11.
    const qreal radius = m_size * radiusRatio;
    painter.drawRoundedRect(tile, radius, radius);

    const int glyphSize = qRound(m_size * glyphRatio);
    const int offset = (m_size - glyphSize) / 2;
    painter.drawPixmap(
        offset, offset, Icons::pixmap(m_glyph, glyphColour, glyphSize, devicePixelRatioF()));
}

} // namespace corvane::ui
