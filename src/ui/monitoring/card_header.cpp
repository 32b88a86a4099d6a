/*
 * Draws a monitoring card's header row: a fixed-size icon label followed by a demi-bold, muted
 * title that takes the remaining width. The icon pixmap is tinted with the theme's primary colour,
 * so it is drawn once when the widget is built and drawn again whenever event() sees a theme
 * change.
 */
#include "ui/monitoring/card_header.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

namespace {
constexpr int iconSize = 18;
}

CardHeader::CardHeader(MaterialIcon glyph, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
{
    // The label is fixed to the pixmap's size so the title starts at the same x on every card.
    m_icon->setFixedSize(iconSize, iconSize);
    m_title->setProperty("role", QStringLiteral("muted"));
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setObjectName(QStringLiteral("cardTitle"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    row->addWidget(m_icon);
    row->addWidget(m_title, 1);
    refreshIcon();
}

QString CardHeader::title() const
{
    return m_title->text();
}

bool CardHeader::event(QEvent *event)
{
    // The base class handles the event first; the icon is only repainted afterwards, once the new
    // theme is in place.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void CardHeader::refreshIcon()
{
    // Rendering at devicePixelRatioF keeps the 18-pixel icon sharp on high-density screens.
    m_icon->setPixmap(
        Icons::pixmap(m_glyph, ThemeColors::of(*this).primary, iconSize, devicePixelRatioF()));
}

} // namespace corvane::ui
