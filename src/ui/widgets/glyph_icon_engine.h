#pragma once

#include <QColor>
#include <QIconEngine>

namespace corvane::ui {

// Draws one glyph of an icon font at whatever size and pixel ratio the icon is asked for, so
// icons stay sharp on every screen.
class GlyphIconEngine final : public QIconEngine
{
public:
    GlyphIconEngine(QString family, char32_t codepoint, QColor color);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap
    scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QColor colorFor(QIcon::Mode mode) const;

    QString m_family;
    char32_t m_codepoint;
    QColor m_color;
};

} // namespace corvane::ui
