/*
 * A clickable row that paints itself: a leading glyph, a name elided to fit, an optional smaller
 * subtitle underneath and an optional mark at the right edge, in either a plain style or a
 * bordered card style. Setters store state, refresh the accessible name and description through
 * describe, and repaint. Hover is tracked through the enter and leave events, and paintEvent reads
 * all of this state on every paint.
 */
#include "ui/database/narrow_list_entry.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QPainter>

namespace corvane::ui {

namespace {
// Row heights returned by sizeHint; because the vertical size policy is Fixed, these become the
// actual heights.
constexpr int plainHeight = 52;
constexpr int cardHeight = 64;
constexpr int entryGlyphSize = 22;
constexpr int markSize = 20;
} // namespace

NarrowListEntry::NarrowListEntry(MaterialIcon glyph,
                                 const QString &name,
                                 bool card,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_card(card)
{
    setText(name);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click does not take focus, so the focus fill in paintEvent appears during
    // keyboard navigation.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    describe();
}

void NarrowListEntry::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    describe();
    update();
}

void NarrowListEntry::setSelected(bool selected)
{
    m_selected = selected;
    describe();
    update();
}

void NarrowListEntry::setTrailing(std::optional<MaterialIcon> glyph)
{
    // The trailing mark is not part of the accessible text, so no describe call is needed here.
    m_trailing = glyph;
    update();
}

void NarrowListEntry::describe()
{
    setAccessibleName(text());
    QString description = m_subtitle;
    // Example: subtitle "12 rows • 4 KB" on a selected entry gives "12 rows • 4 KB, selected";
    // without a subtitle the description is just "Selected".
    if (m_selected)
        description
            += description.isEmpty() ? QStringLiteral("Selected") : QStringLiteral(", selected");
    setAccessibleDescription(description);
}

QSize NarrowListEntry::sizeHint() const
{
    return {240, m_card ? cardHeight : plainHeight};
}

QSize NarrowListEntry::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void NarrowListEntry::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NarrowListEntry::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NarrowListEntry::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the one-pixel card border on pixel centres, so antialiasing
    // draws it crisp and it is not clipped at the widget edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_card ? colors.surface : Qt::transparent;
    // Selection wins over hover and focus; a plain entry that is unselected and not hovered stays
    // transparent.
    if (m_selected)
        fill = withAlpha(colors.primary, 0.12);
    else if (m_hovered || hasFocus())
        fill = colors.surfaceAlt;
    painter.setPen(m_card ? QPen(m_selected ? colors.primary : colors.border) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, Spacing::radius, Spacing::radius);

    const qreal ratio = devicePixelRatioF();
    const QColor accent = m_selected ? colors.primary : colors.muted;
    int x = Spacing::l;
    painter.drawPixmap(
        x, (height() - entryGlyphSize) / 2, Icons::pixmap(m_glyph, accent, entryGlyphSize, ratio));
    x += entryGlyphSize + Spacing::m;

    int right = width() - Spacing::l;
    const std::optional<MaterialIcon> mark
        = m_selected ? std::optional(MaterialIcon::checkCircle) : m_trailing;
    if (mark) {
        painter.drawPixmap(
            right - markSize,
            (height() - markSize) / 2,
            Icons::pixmap(*mark, m_selected ? colors.primary : colors.muted, markSize, ratio));
        // With a mark, the text stops Spacing::m short of it; without one, the text runs to width
        // minus Spacing::l.
        right -= markSize + Spacing::m;
    }

    QFont nameFont = font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    // room is the width left between the glyph and the mark; both lines are elided to it, so a
    // long name ends in an ellipsis instead of running under the mark.
    const int room = right - x;
    painter.setFont(nameFont);
    painter.setPen(m_selected ? colors.primary : colors.heading);
    if (m_subtitle.isEmpty()) {
        painter.drawText(QRect(x, 0, room, height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(text(), Qt::ElideRight, room));
        return;
    }
    QFont subFont = font();
    subFont.setPixelSize(12);
    const QFontMetrics subMetrics(subFont);
    const int total = nameMetrics.height() + 2 + subMetrics.height();
    // The name line, a two-pixel gap and the subtitle line are centred as one block; for example,
    // with line heights 18 and 15 in a 64-pixel card, total is 35 and top is 14.
    const int top = (height() - total) / 2;
    painter.drawText(QRect(x, top, room, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(text(), Qt::ElideRight, room));
    painter.setFont(subFont);
    painter.setPen(colors.muted);
    painter.drawText(QRect(x, top + nameMetrics.height() + 2, room, subMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subMetrics.elidedText(m_subtitle, Qt::ElideRight, room));
}

} // namespace corvane::ui
