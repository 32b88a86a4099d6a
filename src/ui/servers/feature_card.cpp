/*
 * Draws a clickable dashboard card whose border, hover wash and arrow colour follow its hover,
 * focus and press state. The constructor stacks a gradient tile and an arrow above a title and a
 * description. paintEvent draws the frame, and resizeEvent shrinks the padding in narrow cells.
 * Enter, leave and theme-change events recolour the arrow through refreshArrow.
 */
#include "ui/servers/feature_card.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int tileSize = 56;
constexpr int arrowSize = 20;
constexpr qreal radius = 16;
// Cells narrower than this get tighter padding, so the tile and texts keep their room.
constexpr int compactBelow = 220;
} // namespace

// Only the dark end of the gradient is kept in m_colour; it tints the hover border, the wash and
// the hovered arrow.
FeatureCard::FeatureCard(MaterialIcon glyph,
                         const QString &title,
                         const QString &description,
                         const QColor &light,
                         const QColor &dark,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_colour(dark)
    , m_tile(new GlyphTile(glyph, tileSize, GlyphTile::Fill::gradient, this))
    , m_arrow(new QLabel(this))
    , m_description(new QLabel(description, this))
{
    setText(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("featureCard"));
    setCursor(Qt::PointingHandCursor);
    // TabFocus makes the card reachable by keyboard, but a mouse click does not give it focus, so
    // clicking does not leave the focus border drawn.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_tile->setGradient(light, dark);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("featureTitle"));
    titleLabel->setProperty("role", QStringLiteral("heading"));
    m_description->setObjectName(QStringLiteral("featureDescription"));
    m_description->setProperty("role", QStringLiteral("muted"));
    m_arrow->setFixedSize(arrowSize, arrowSize);
    // With this attribute, presses over the labels reach the card as if the labels were not there,
    // so the whole card stays clickable.
    for (QWidget *child : {static_cast<QWidget *>(titleLabel),
                           static_cast<QWidget *>(m_description),
                           static_cast<QWidget *>(m_arrow)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *top = new QHBoxLayout;
    top->addWidget(m_tile, 0, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(m_arrow, 0, Qt::AlignTop);

    m_column = new QVBoxLayout(this);
    auto *column = m_column;
    column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    column->setSpacing(Spacing::xs);
    column->addLayout(top);
    // The stretch keeps the title and description at the bottom of the card whatever its height,
    // with the tile and arrow at the top.
    column->addStretch(1);
    column->addWidget(titleLabel);
    column->addWidget(m_description);
    refreshArrow();
}

QString FeatureCard::description() const
{
    return m_description->text();
}

void FeatureCard::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Hover or keyboard focus draws a 1.5px border in the card colour at 70% opacity; otherwise
    // the theme's 1px border is used.
    const QColor edge = m_hovered || hasFocus() ? withAlpha(m_colour, 0.7) : colors.border;
    painter.setPen(QPen(edge, m_hovered || hasFocus() ? 1.5 : 1));
    painter.setBrush(colors.dark ? colors.surfaceAlt : colors.surface);
    painter.drawRoundedRect(card, radius, radius);
    // A second fill over the surface adds 12% of the card colour while pressed and 5% while only
    // hovered.
    if (m_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_colour, isDown() ? 0.12 : 0.05));
        painter.drawRoundedRect(card, radius, radius);
    }
}

void FeatureCard::resizeEvent(QResizeEvent *event)
{
    // For example, a 200px cell is below 220 and gets Spacing::l padding, while a 300px cell gets
    // Spacing::xl.
    const int pad = width() < compactBelow ? Spacing::l : Spacing::xl;
    m_column->setContentsMargins(pad, pad, pad, pad);
    QAbstractButton::resizeEvent(event);
}

void FeatureCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    refreshArrow();
    update();
    QAbstractButton::enterEvent(event);
}

void FeatureCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    refreshArrow();
    update();
    QAbstractButton::leaveEvent(event);
}

bool FeatureCard::event(QEvent *event)
{
    // The base class handles the event first; a theme change then redraws the arrow pixmap, which
    // still holds the old muted colour.
    const bool handled = QAbstractButton::event(event);
    if (isThemeChange(event))
        refreshArrow();
    return handled;
}

void FeatureCard::refreshArrow()
{
    const QColor ink = m_hovered ? m_colour : ThemeColors::of(*this).muted;
    m_arrow->setPixmap(
        Icons::pixmap(MaterialIcon::arrowForward, ink, arrowSize, devicePixelRatioF()));
}

} // namespace corvane::ui
