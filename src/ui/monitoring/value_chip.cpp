/*
 * Paints its text centred over a rounded, filled box sized to the text plus padding. setText skips
 * unchanged text, and otherwise asks for new geometry and a repaint.
 */
#include "ui/monitoring/value_chip.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"

#include <QPainter>

namespace corvane::ui {

namespace {
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;
} // namespace

ValueChip::ValueChip(QWidget *parent)
    : QWidget(parent)
{
    QFont font = AppTheme::monoFont(13);
    font.setBold(true);
    setFont(font);
    // A fixed size policy, with minimumSizeHint equal to sizeHint, keeps layouts from squeezing
    // the chip.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ValueChip::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize ValueChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 40 px wide in a font 17 px high gives a 56 by 23 chip.
    return {metrics.horizontalAdvance(m_text) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void ValueChip::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surfaceAlt);
    painter.drawRoundedRect(QRectF(rect()), Spacing::radiusSmall, Spacing::radiusSmall);
    painter.setPen(colors.heading);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace corvane::ui
