/*
 * Paints a pill-shaped toolbar label with an optional leading glyph and elided text, and sizes
 * itself to fit that text. The constructor decides whether the chip takes focus and mouse input.
 * setActive switches the tint and repaints. Font or style changes re-run layout, so sizeHint
 * measures again with the new font.
 */
#include "ui/database/database_chip.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QPainter>

namespace corvane::ui {

namespace {
constexpr int chipHeight = 28;
constexpr int glyphSize = 14;
} // namespace

DatabaseChip::DatabaseChip(const QString &text,
                           std::optional<MaterialIcon> glyph,
                           bool tappable,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setText(text);
    setAccessibleName(text);
    setToolTip(text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (tappable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // A chip that can't be tapped lets clicks pass through to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void DatabaseChip::setActive(bool active)
{
    m_active = active;
    update();
}

QFont DatabaseChip::chipFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

QSize DatabaseChip::sizeHint() const
{
    // The theme's font arrives with polishing; measured before it, the text would not fit.
    ensurePolished();
    const int textWidth = QFontMetrics(chipFont()).horizontalAdvance(text());
    // The glyph takes its own width plus a gap before the text; without a glyph nothing is
    // reserved.
    const int icon = m_glyph ? glyphSize + Spacing::xs : 0;
    // A little room over the measured text: eliding measures a little wider than advancing.
    return {Spacing::m + icon + textWidth + Spacing::xs + Spacing::m, chipHeight};
}

QSize DatabaseChip::minimumSizeHint() const
{
    // The chip may shrink to at most 80 pixels, and never below its full width when that is
    // smaller: a hint of 150 gives 80, and a hint of 60 gives 60. Text that no longer fits is
    // elided in paintEvent.
    return {qMin(sizeHint().width(), 80), chipHeight};
}

void DatabaseChip::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

void DatabaseChip::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel antialiased outline falls on whole pixels instead of
    // blurring across two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Focus draws the outline in the primary colour even on an inactive chip, so keyboard users
    // see which chip they are on.
    painter.setPen(m_active || hasFocus() ? colors.primary : colors.border);
    painter.setBrush(m_active ? withAlpha(colors.primary, 0.14) : colors.surfaceAlt);
    // A radius of half the height rounds both ends into full semicircles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = m_active ? colors.primary : colors.body;
    int x = Spacing::m;
    if (m_glyph) {
        painter.drawPixmap(x,
                           (height() - glyphSize) / 2,
                           Icons::pixmap(*m_glyph, ink, glyphSize, devicePixelRatioF()));
        x += glyphSize + Spacing::xs;
    }
    const QFont f = chipFont();
    painter.setFont(f);
    painter.setPen(ink);
    // The text gets the width left after the leading inset, the glyph and the right inset, plus
    // half a gap. At the hinted width this comes to the measured text plus one and a half xs, so
    // text elides only when the chip is narrower than its hint.
    const int room = width() - x - Spacing::m + Spacing::xs / 2;
    painter.drawText(QRect(x, 0, room, height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(f).elidedText(text(), Qt::ElideRight, room));
}

} // namespace corvane::ui
