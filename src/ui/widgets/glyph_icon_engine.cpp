/*
 * A QIconEngine that renders one codepoint of a named font as text, sized to the requested
 * rectangle. It uses a fixed colour that fades when the icon is disabled. Icon state is ignored,
 * so on and off look the same.
 */
#include "ui/widgets/glyph_icon_engine.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace corvane::ui {

GlyphIconEngine::GlyphIconEngine(QString family, char32_t codepoint, QColor color)
    : m_family(std::move(family))
    , m_codepoint(codepoint)
    , m_color(color)
{}

void GlyphIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    QFont font(m_family);
    // The font's pixel size is the shorter side: a 24 by 20 rect draws a 20-pixel glyph.
    font.setPixelSize(qMin(rect.width(), rect.height()));
    font.setStyleStrategy(QFont::PreferAntialias);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    painter->setPen(colorFor(mode));
    painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&m_codepoint, 1));
    painter->restore();
}

QPixmap GlyphIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap
GlyphIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The glyph is drawn at the full requested pixel size, and the pixmap is then tagged with
    // scale, so painters treat it as size divided by scale logical pixels.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIconEngine *GlyphIconEngine::clone() const
{
    return new GlyphIconEngine(m_family, m_codepoint, m_color);
}

QString GlyphIconEngine::key() const
{
    return QStringLiteral("corvane.glyph");
}

QColor GlyphIconEngine::colorFor(QIcon::Mode mode) const
{
    if (mode != QIcon::Disabled)
        return m_color;
    QColor faded = m_color;
    // Disabled keeps 38% of the alpha: opaque 1.0 becomes 0.38.
    faded.setAlphaF(m_color.alphaF() * 0.38f);
    return faded;
}

} // namespace corvane::ui
