/*
 * Paints a checkable navigation button in one of three shapes, drawing everything itself from
 * theme colours. The shape is fixed at construction, and both sizeHint and paintEvent switch on
 * it. labelFont is shared by measuring and painting, so the size asked for matches the text drawn.
 * Hover is tracked in m_hovered by the enter and leave handlers. Each setter and each hover change
 * calls update, so the next paint shows it. A keyboard focus ring is drawn on top of whichever
 * shape was painted.
 */
#include "ui/widgets/nav_item.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEnterEvent>
#include <QPainter>

namespace corvane::ui {

namespace {
// Heights and icon sizes per shape, in pixels; the column's pill is the rounded shape behind its
// icon.
constexpr int rowHeight = 42;
constexpr int rowIcon = 20;
constexpr int columnHeight = 64;
constexpr int columnIcon = 22;
constexpr QSize columnPill(56, 30);
constexpr int tileHeight = 76;
constexpr int tileIcon = 24;
} // namespace

NavItem::NavItem(MaterialIcon glyph, const QString &label, Shape shape, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_shape(shape)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from Tab only, so clicking an entry does not leave a focus ring on it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Rows take their preferred width, while columns and tiles expand to share a bar or grid;
    // every shape keeps the fixed height from sizeHint.
    setSizePolicy(shape == Shape::row ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  QSizePolicy::Fixed);
}

void NavItem::setDanger(bool danger)
{
    m_danger = danger;
    update();
}

void NavItem::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

QFont NavItem::labelFont() const
{
    QFont f = font();
    // Column labels are 12 px so they fit under the icon. Tiles are always demi-bold, other shapes
    // only when checked, so checking a row or column can widen its size hint.
    f.setPixelSize(m_shape == Shape::column ? 12 : 14);
    f.setWeight(isChecked() || m_shape == Shape::tile ? QFont::DemiBold : QFont::Medium);
    return f;
}

QSize NavItem::sizeHint() const
{
    // With a 60 px label, a row asks for 2×Spacing::m + Spacing::l + 80 wide. A column asks for 60
    // + Spacing::s, since the 56 px pill is narrower than the label. A tile asks for at least 120.
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    switch (m_shape) {
    case Shape::row:
        return {Spacing::m + rowIcon + Spacing::m + textWidth + Spacing::l, rowHeight};
    case Shape::column:
        return {qMax(columnPill.width(), textWidth) + Spacing::s, columnHeight};
    case Shape::tile:
        return {qMax(120, textWidth + 2 * Spacing::l), tileHeight};
    }
    // Reached only for a value outside the enum.
    return {};
}

QSize NavItem::minimumSizeHint() const
{
    // Rows may shrink to a square of their height, since paintRow elides the label; columns and
    // tiles may shrink to the pill's width. Height never shrinks.
    return {m_shape == Shape::row ? rowHeight : columnPill.width(), sizeHint().height()};
}

void NavItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_shape) {
    case Shape::row:
        paintRow(painter);
        break;
    case Shape::column:
        paintColumn(painter);
        break;
    case Shape::tile:
        paintTile(painter);
        break;
    }
    // Drawn after the shape so the ring sits on top. It is inset one pixel so the 1.5 px pen is
    // not clipped at the widget edge.
    if (hasFocus()) {
        const ThemeColors colors = ThemeColors::of(*this);
        painter.setPen(QPen(withAlpha(colors.primary, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(1, 1, -1, -1), Spacing::radius, Spacing::radius);
    }
}

void NavItem::paintRow(QPainter &painter)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const bool checked = isChecked();
    QColor fill = Qt::transparent;
    // Checked wins over hover and press, with a 20% primary tint on dark themes and 10% on light.
    // A danger row's hover uses 10% error instead of the neutral alternate surface.
    if (checked)
        fill = withAlpha(colors.primary, colors.dark ? 0.20 : 0.10);
    else if (m_hovered || isDown())
        fill = m_danger ? withAlpha(colors.error, 0.10) : colors.surfaceAlt;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), Spacing::radius, Spacing::radius);

    // Danger outranks checked for both label and icon; an unchecked, safe row pairs a
    // heading-coloured label with a muted icon.
    const QColor ink = m_danger ? colors.error : checked ? colors.primary : colors.heading;
    const QColor iconInk = m_danger ? colors.error : checked ? colors.primary : colors.muted;
    const int iconTop = (height() - rowIcon) / 2;
    painter.drawPixmap(
        Spacing::m, iconTop, Icons::pixmap(m_glyph, iconInk, rowIcon, devicePixelRatioF()));
    painter.setPen(ink);
    painter.setFont(labelFont());
    // Text starts after the icon and both gaps and stops Spacing::s before the right edge. Eliding
    // to that width is what lets minimumSizeHint go narrower than the label.
    const QRect textRect = rect().adjusted(Spacing::m + rowIcon + Spacing::m, 0, -Spacing::s, 0);
    painter.drawText(
        textRect,
        Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void NavItem::paintColumn(QPainter &painter)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const bool checked = isChecked();
    // The pill is centred horizontally, 8 px from the top, so its bottom is at 38. In the 64 px
    // column the label box then starts at 42 and is 22 px tall.
    const QRectF pill(QPointF((width() - columnPill.width()) / 2.0, 8), QSizeF(columnPill));
    // Pressing alone shows no pill here; only a checked or hovered column gets one.
    if (checked || m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(checked ? withAlpha(colors.primary, colors.dark ? 0.24 : 0.14)
                                 : colors.surfaceAlt);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    const QColor ink = checked ? colors.primary : colors.muted;
    const QPointF iconAt = pill.center() - QPointF(columnIcon / 2.0, columnIcon / 2.0);
    painter.drawPixmap(iconAt, Icons::pixmap(m_glyph, ink, columnIcon, devicePixelRatioF()));
    painter.setPen(checked ? colors.primary : colors.body);
    painter.setFont(labelFont());
    painter.drawText(QRectF(0, pill.bottom() + 4, width(), height() - pill.bottom() - 4),
                     Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

void NavItem::paintTile(QPainter &painter)
{
    const ThemeColors colors = ThemeColors::of(*this);
    // Accent order: the error colour for danger, then the colour from setAccent, then primary. It
    // colours the icon, the hovered border and the hover fill.
    const QColor accent = m_danger ? colors.error : m_accent.isValid() ? m_accent : colors.primary;
    // Half-pixel inset puts the 1 px border on whole pixels instead of straddling the edge.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_hovered ? withAlpha(accent, 0.55) : colors.border, 1));
    painter.setBrush(m_hovered || isDown() ? withAlpha(accent, colors.dark ? 0.14 : 0.07)
                                           : colors.surfaceAlt);
    painter.drawRoundedRect(tile, Spacing::radiusLarge, Spacing::radiusLarge);

    // The icon sits 14 px from the top. The 20 px label box starts 6 px below the 24 px icon, at
    // 44, and ends at 64 inside the 76 px tile.
    const QPointF iconAt((width() - tileIcon) / 2.0, 14);
    painter.drawPixmap(iconAt, Icons::pixmap(m_glyph, accent, tileIcon, devicePixelRatioF()));
    painter.setPen(m_danger ? colors.error : colors.heading);
    painter.setFont(labelFont());
    painter.drawText(
        QRectF(0, iconAt.y() + tileIcon + 6, width(), 20), Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace corvane::ui
