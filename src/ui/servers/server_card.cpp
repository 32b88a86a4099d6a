/*
 * Paints a server's list entry with a QPainter and exposes the rectangles it draws into. Every
 * rectangle comes from the same bounds. contentRect removes shadow room and padding; the icon sits
 * at its left and the "more" button at its right. The check sits just left of the button, and the
 * text column fills the space between. paint draws, in order, the shadow, surface, tint, border,
 * icon tile, elided texts, check and button. It clips to the bounds and restores the painter
 * afterwards.
 */
#include "ui/servers/server_card.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace corvane::ui {

namespace {
constexpr int cardIconSize = 40;
constexpr int checkSize = 20;
constexpr int moreGlyphSize = 20;
// The "more" button: its glyph with the room a tool button keeps around its icon.
constexpr int moreSize = moreGlyphSize + 13;
constexpr int textGap = 2;
// Room around the card for its shadow, so neighbours never clip it.
constexpr int shadowRoom = 5;
constexpr qreal cardRadius = Spacing::radiusLarge;
constexpr qreal tileRadius = cardIconSize * 0.28;
constexpr int tileGlyph = 22; // 55% of the tile

// Drawn for every visible card on every repaint, so kept rather than redrawn from the font.
QPixmap glyph(MaterialIcon icon, const QColor &colour, int size, qreal devicePixelRatio)
{
    // The key holds every input that changes the pixels, including icon, colour with alpha, size
    // and pixel ratio, so different themes or screens never share a pixmap.
    const QString key = QStringLiteral("serverCard/%1/%2/%3/%4")
                            .arg(int(icon))
                            .arg(colour.rgba())
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap found;
    // On a miss the glyph is rendered once and cached; if QPixmapCache evicts it, the next call
    // simply renders it again.
    if (!QPixmapCache::find(key, &found)) {
        found = Icons::pixmap(icon, colour, size, devicePixelRatio);
        QPixmapCache::insert(key, found);
    }
    return found;
}

QRect contentRect(const QRect &bounds)
{
    // The right inset uses Spacing::xs + 2 instead of Spacing::m, so the "more" button sits closer
    // to the card's right edge than the icon does to its left.
    return bounds.adjusted(shadowRoom + Spacing::m,
                           shadowRoom + Spacing::m,
                           -(shadowRoom + Spacing::xs + 2),
                           -(shadowRoom + Spacing::m));
}

QRect centredIn(const QRect &row, int x, int width, int height)
{
    // Centring uses integer division: a 40px icon in a 50px row starts 5px below the row's top.
    return {x, row.top() + (row.height() - height) / 2, width, height};
}

int textBlockHeight(const QFont &base)
{
    return QFontMetrics(ServerCard::nameFont()).lineSpacing() + textGap
           + QFontMetrics(ServerCard::hostFont(base)).lineSpacing();
}

// Where the texts may run: between the icon and the check mark (or the "more" button).
QRect textColumn(const QRect &bounds, const QFont &base, bool selected)
{
    const QRect row = contentRect(bounds);
    // The + 1 is needed because QRect::right() is the last pixel inside the rect, not one past it.
    const int left = ServerCard::iconRect(bounds).right() + 1 + Spacing::m;
    // When selected, the text stops before the check mark, which sits left of the "more" button,
    // so the column loses the check's width and a gap.
    const int right
        = (selected ? ServerCard::checkRect(bounds) : ServerCard::moreButtonRect(bounds)).left()
          - Spacing::m;
    // At the top of the row, as a column of labels sits in a row a little taller than it.
    return {left, row.top(), qMax(0, right - left), textBlockHeight(base)};
}

} // namespace

QColor ServerCard::selectionBlue()
{
    return QColor(0x21, 0x96, 0xF3);
}

QFont ServerCard::nameFont()
{
    return AppTheme::headingFont(16, QFont::DemiBold);
}

QFont ServerCard::hostFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

int ServerCard::height(const QFont &base)
{
    // The row is as tall as its tallest part: the 40px icon, the 33px button or the two text
    // lines. Shadow room and padding are then added above and below.
    const int inner = std::max({cardIconSize, moreSize, textBlockHeight(base)});
    return inner + 2 * (shadowRoom + Spacing::m);
}

QRect ServerCard::cardRect(const QRect &bounds)
{
    return bounds.adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
}

QRect ServerCard::iconRect(const QRect &bounds)
{
    const QRect row = contentRect(bounds);
    return centredIn(row, row.left(), cardIconSize, cardIconSize);
}

QRect ServerCard::moreButtonRect(const QRect &bounds)
{
    const QRect row = contentRect(bounds);
    // The button's left edge is moreSize short of the row's width, so the button ends flush with
    // the row's right side.
    return centredIn(row, row.left() + row.width() - moreSize, moreSize, moreSize);
}

QRect ServerCard::checkRect(const QRect &bounds)
{
    const QRect row = contentRect(bounds);
    return centredIn(
        row, moreButtonRect(bounds).left() - Spacing::m - checkSize, checkSize, checkSize);
}

QRect ServerCard::nameRect(const QRect &bounds, const QFont &base, bool selected)
{
    QRect column = textColumn(bounds, base, selected);
    // The name keeps the column's top line; hostRect places the host line below it after textGap.
    column.setHeight(QFontMetrics(nameFont()).lineSpacing());
    return column;
}

QRect ServerCard::hostRect(const QRect &bounds, const QFont &base, bool selected)
{
    const QRect column = textColumn(bounds, base, selected);
    const int nameHeight = QFontMetrics(nameFont()).lineSpacing();
    return {column.left(),
            column.top() + nameHeight + textGap,
            column.width(),
            QFontMetrics(hostFont(base)).lineSpacing()};
}

void ServerCard::paint(QPainter &painter,
                       const QRect &bounds,
                       const Content &content,
                       const State &state,
                       const ThemeColors &colors,
                       const QFont &base,
                       qreal devicePixelRatio)
{
    painter.save();
    // The shadow stays in the card's own room, never on its neighbour.
    painter.setClipRect(bounds);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect(bounds);

    // Elevation as a few stacked, fading outlines dropped slightly below the card.
    const int lift = elevation(content.selected);
    // The dark theme needs a stronger shadow alpha of 34 to show on a dark background; the light
    // theme uses 8, or 10 when selected.
    const int alpha = colors.dark ? 34 : (content.selected ? 10 : 8);
    painter.setPen(Qt::NoPen);
    // For example, a selected card has lift 4, which gives 5 outlines. Each spreads 0.9px further,
    // and all are pushed down by 2px at the top and 2.4px at the bottom, so the shadow falls below
    // the card.
    for (int i = 1; i <= lift + 1; ++i) {
        painter.setBrush(QColor(0, 0, 0, alpha));
        const qreal spread = i * 0.9;
        painter.drawRoundedRect(
            card.adjusted(-spread, -spread + lift * 0.5, spread, spread + lift * 0.6),
            cardRadius + spread,
            cardRadius + spread);
    }

    const QColor surface = colors.dark ? colors.surfaceAlt : colors.surface;
    painter.setBrush(surface);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    // Selection wins over hover and press with a blue tint that is stronger in the dark theme.
    // Otherwise the primary colour is used at 10% while pressed or 4% while hovered.
    if (content.selected || state.hovered || state.pressed) {
        const QColor tint = content.selected
                                ? withAlpha(selectionBlue(), colors.dark ? 0.16 : 0.07)
                                : withAlpha(colors.primary, state.pressed ? 0.10 : 0.04);
        painter.setBrush(tint);
        painter.drawRoundedRect(card, cardRadius, cardRadius);
    }
    // Selection and focus draw their outlines in the same inset position, so a selected card shows
    // its blue border and no focus ring.
    if (content.selected) {
        painter.setPen(QPen(selectionBlue(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
    } else if (state.focused) {
        painter.setPen(QPen(withAlpha(colors.primary, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
    }

    // The server icon on its softly tinted tile.
    const QRect icon = iconRect(bounds);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colors.primary, colors.dark ? 0.20 : 0.10));
    painter.drawRoundedRect(QRectF(icon), tileRadius, tileRadius);
    // (40 - 22) / 2 = 9 centres the 22px glyph in the 40px tile.
    const int glyphOffset = (cardIconSize - tileGlyph) / 2;
    painter.drawPixmap(icon.topLeft() + QPoint(glyphOffset, glyphOffset),
                       glyph(MaterialIcon::dns, colors.primary, tileGlyph, devicePixelRatio));

    const QRect name = nameRect(bounds, base, content.selected);
    const QRect host = hostRect(bounds, base, content.selected);
    const QFont nameFont = ServerCard::nameFont();
    const QFont hostFont = ServerCard::hostFont(base);
    painter.setFont(nameFont);
    painter.setPen(colors.heading);
    // The name is elided to the rect's width, so a long name ends in an ellipsis instead of
    // running under the check or the button.
    painter.drawText(name,
                     int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     QFontMetrics(nameFont).elidedText(content.name, Qt::ElideRight, name.width()));
    painter.setFont(hostFont);
    painter.setPen(colors.muted);
    painter.drawText(host,
                     int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     QFontMetrics(hostFont).elidedText(content.host, Qt::ElideRight, host.width()));

    if (content.selected) {
        painter.drawPixmap(
            checkRect(bounds).topLeft(),
            glyph(MaterialIcon::checkCircle, selectionBlue(), checkSize, devicePixelRatio));
    }

    const QRect more = moreButtonRect(bounds);
    // The button's backdrop appears only while it is hovered or pressed; its glyph is always
    // drawn.
    if (state.moreHovered || state.morePressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state.morePressed ? colors.border : colors.surfaceAlt);
        painter.drawRoundedRect(QRectF(more), Spacing::radius, Spacing::radius);
    }
    const int moreOffset = (moreSize - moreGlyphSize) / 2;
    painter.drawPixmap(
        more.topLeft() + QPoint(moreOffset + 1, moreOffset),
        glyph(MaterialIcon::moreVert, colors.muted, moreGlyphSize, devicePixelRatio));
    // This restores the clip, pen, brush, font and render hints, leaving the caller's painter as
    // it was.
    painter.restore();
}

} // namespace corvane::ui
