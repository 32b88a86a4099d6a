#pragma once

#include "ui/widgets/material_icon.h"

#include <QColor>
#include <QWidget>

namespace corvane::ui {

// A rounded square with one icon glyph on it: the server icon of the lists, the product logo
// and the feature tiles of the dashboard.
class GlyphTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlyphTile)

public:
    enum class Fill {
        soft,     // a faint tint of the theme's primary colour, the glyph in that colour
        primary,  // the theme's primary colour as a gradient, the glyph in its contrast colour
        gradient, // the given colours as a gradient, a white glyph
    };

    GlyphTile(MaterialIcon glyph, int size, Fill fill = Fill::soft, QWidget *parent = nullptr);

    void setGradient(const QColor &light, const QColor &dark);
    void setGlyph(MaterialIcon glyph);
    MaterialIcon glyph() const { return m_glyph; }
    Fill fill() const { return m_fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MaterialIcon m_glyph;
    int m_size;
    Fill m_fill;
    QColor m_light;
    QColor m_dark;
};

} // namespace corvane::ui
