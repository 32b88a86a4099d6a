/*
 * Draws a pill-shaped label: a rounded rectangle filled with a faint tint of the tone's colour,
 * the text in that colour, and optionally a dot before it. The success tone uses the success
 * colour and every other tone the primary colour. The size policy is fixed to sizeHint, which
 * grows with the text, so setText updates the geometry as well as repainting.
 */
#include "ui/widgets/status_pill.h"

#include "ui/theme/theme_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace corvane::ui {

namespace {
constexpr int padding = 10;
constexpr int pillHeight = 24;
constexpr int dotSize = 7;
constexpr int dotGap = 6;
} // namespace

StatusPill::StatusPill(const QString &text, Tone tone, bool withDot, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_tone(tone)
    , m_dot(withDot)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void StatusPill::setText(const QString &text)
{
    // The same text returns early, skipping the relayout and repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont StatusPill::pillFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize StatusPill::sizeHint() const
{
    const int textWidth = QFontMetrics(pillFont()).horizontalAdvance(m_text);
    const int dot = m_dot ? dotSize + dotGap : 0;
    // Text 40 pixels wide with a dot gives 40 + 13 + 20 = 73 by 24; the width never drops below
    // the height, so a short count still makes a round pill.
    return {qMax(pillHeight, textWidth + dot + 2 * padding), pillHeight};
}

void StatusPill::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor ink = m_tone == Tone::success ? colors.success : colors.primary;
    const QColor tint = withAlpha(ink, colors.dark ? 0.20 : 0.12);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    const QRectF pill(rect());
    // A corner radius of half the height makes both ends semicircles.
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    QRectF text = pill;
    if (m_dot) {
        // Dot and text are placed as one block centred in the widget: a widget wider than its hint
        // moves x right by half the extra width.
        const qreal x = (pill.width() - sizeHint().width()) / 2 + padding;
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(x, (pill.height() - dotSize) / 2, dotSize, dotSize));
        text.setLeft(x + dotSize + dotGap);
        text.setRight(pill.right() - padding);
    }
    painter.setPen(ink);
    painter.setFont(pillFont());
    painter.drawText(text, Qt::AlignCenter, m_text);
}

} // namespace corvane::ui
