/*
 * Makes each icon from a fresh GlyphIconEngine on the Material Icons font, using the MaterialIcon
 * value itself as the codepoint.
 */
#include "ui/widgets/icons.h"

#include "ui/widgets/glyph_icon_engine.h"

namespace corvane::ui {

QString Icons::fontFamily()
{
    return QStringLiteral("Material Icons");
}

QIcon Icons::icon(MaterialIcon glyph, const QColor &color)
{
    return icon(static_cast<char32_t>(glyph), color);
}

QIcon Icons::icon(char32_t codepoint, const QColor &color)
{
    return QIcon(new GlyphIconEngine(fontFamily(), codepoint, color));
}

QPixmap Icons::pixmap(MaterialIcon glyph, const QColor &color, int size, qreal devicePixelRatio)
{
    return icon(glyph, color).pixmap(QSize(size, size), devicePixelRatio);
}

QString Icons::text(MaterialIcon glyph)
{
    const auto codepoint = static_cast<char32_t>(glyph);
    // A one-character string, meant for text set in fontFamily().
    return QString::fromUcs4(&codepoint, 1);
}

} // namespace corvane::ui
