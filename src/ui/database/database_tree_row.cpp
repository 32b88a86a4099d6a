/*
 * Draws and sizes one clickable row of the database tree, painting every part itself rather than
 * holding child widgets. The constructor fixes the row's kind and name and its accessibility text.
 * setHighlighted and setSizeText store state and repaint, and the hover flag follows enter and
 * leave events. paintEvent lays the row out from left to right: a background, then the arrow and
 * database icon or the indented table icon, and finally the name, which is squeezed from the right
 * by the optional size text.
 */
#include "ui/database/database_tree_row.h"

#include "ui/database/database_glyphs.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QPainter>

namespace corvane::ui {

namespace {
constexpr int glyphSize = 16;
constexpr int arrowSize = 18;
constexpr int tableIndent = 34;
} // namespace

DatabaseTreeRow::DatabaseTreeRow(Kind kind, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(kind == Kind::database ? QStringLiteral("Database")
                                                    : QStringLiteral("Table"));
    // The kind prefix keeps object names apart when a database and a table share a name, for
    // example "database_shop" and "table_shop".
    setObjectName((kind == Kind::database ? QStringLiteral("database_") : QStringLiteral("table_"))
                  + name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    // With tab focus only, a mouse click does not give the row focus, so the focus background in
    // paintEvent appears only during keyboard navigation.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DatabaseTreeRow::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    // Only database rows report their expanded state to assistive technology; a table row keeps
    // its "Table" description whether or not it is highlighted.
    if (m_kind == Kind::database)
        setAccessibleDescription(highlighted ? QStringLiteral("Database, expanded")
                                             : QStringLiteral("Database, collapsed"));
    update();
}

void DatabaseTreeRow::setSizeText(const QString &size)
{
    m_size = size;
    update();
}

QSize DatabaseTreeRow::sizeHint() const
{
    // The vertical size policy is Fixed, so the height per kind is binding; the width of 200 is
    // only a hint against the Expanding horizontal policy.
    return {200, m_kind == Kind::database ? databaseHeight : tableHeight};
}

QSize DatabaseTreeRow::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void DatabaseTreeRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DatabaseTreeRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DatabaseTreeRow::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(Spacing::xs, 1, -Spacing::xs, -1);
    // A highlight wins over hover and focus, and a database gets a fainter tint (alpha 0.10) than
    // a selected table (0.18).
    if (m_highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors.primary, m_kind == Kind::database ? 0.10 : 0.18));
        painter.drawRoundedRect(box, Spacing::radiusSmall, Spacing::radiusSmall);
    } else if (m_hovered || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surfaceAlt);
        painter.drawRoundedRect(box, Spacing::radiusSmall, Spacing::radiusSmall);
    }

    const qreal ratio = devicePixelRatioF();
    const int middle = height() / 2;
    // The x coordinate is a running cursor: each drawn piece advances it, and the name starts
    // wherever the cursor ends.
    int x = Spacing::s;
    const QColor accent = m_highlighted ? colors.primary : colors.muted;
    if (m_kind == Kind::database) {
        const MaterialIcon arrow
            = m_highlighted ? database_glyphs::arrowDown : database_glyphs::arrowRight;
        painter.drawPixmap(
            x, middle - arrowSize / 2, Icons::pixmap(arrow, colors.muted, arrowSize, ratio));
        x += arrowSize + Spacing::xs;
        painter.drawPixmap(x,
                           middle - glyphSize / 2,
                           Icons::pixmap(MaterialIcon::storage, accent, glyphSize, ratio));
    } else {
        // Table rows draw no arrow and jump to a fixed indent, so their icons line up at one
        // column under the databases.
        x = tableIndent;
        painter.drawPixmap(x,
                           middle - glyphSize / 2,
                           Icons::pixmap(MaterialIcon::tableChart, accent, glyphSize, ratio));
    }
    // Both kinds continue here, leaving a gap of Spacing::s after the icon before the name.
    x += glyphSize + Spacing::s;

    QFont nameFont = font();
    nameFont.setPixelSize(m_kind == Kind::database ? 14 : 13);
    nameFont.setWeight(m_highlighted ? QFont::DemiBold : QFont::Normal);
    int right = width() - Spacing::m;
    // The size is laid out first, right-aligned at the right margin, and the room left for the
    // name then shrinks by its width plus Spacing::s; with no size the name may run up to width
    // minus Spacing::m.
    if (!m_size.isEmpty()) {
        QFont sizeFont = font();
        sizeFont.setPixelSize(11);
        painter.setFont(sizeFont);
        painter.setPen(colors.muted);
        const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(m_size);
        painter.drawText(QRect(right - sizeWidth, 0, sizeWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         m_size);
        right -= sizeWidth + Spacing::s;
    }
    painter.setFont(nameFont);
    painter.setPen(m_highlighted ? colors.primary : colors.heading);
    // The name is elided at the right to the room between x and right, so long names end in an
    // ellipsis instead of running under the size text.
    const QString shown = QFontMetrics(nameFont).elidedText(text(), Qt::ElideRight, right - x);
    painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace corvane::ui
