#pragma once

#include "ui/widgets/material_icon.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace corvane::ui {

// Icons from the Material Icons font, drawn in any colour. Any codepoint of the font can be
// used through the char32_t overloads when MaterialIcon has no name for it.
class Icons final
{
public:
    Icons() = delete;

    static QString fontFamily();

    static QIcon icon(MaterialIcon glyph, const QColor &color);
    static QIcon icon(char32_t codepoint, const QColor &color);
    static QPixmap
    pixmap(MaterialIcon glyph, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QString text(MaterialIcon glyph);
};

} // namespace corvane::ui
