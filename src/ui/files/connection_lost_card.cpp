/*
 * Lays out a fixed-width card: an error icon, a heading, a wrapped message and a centred Reconnect
 * button, stacked in one column. A click on the button is forwarded as reconnectRequested. The
 * icon is a pixmap drawn in the theme's error colour, so it is redrawn whenever the theme changes.
 */
#include "ui/files/connection_lost_card.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int iconSize = 56;
constexpr int cardWidth = 380;
} // namespace

ConnectionLostCard::ConnectionLostCard(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_heading(new QLabel(QStringLiteral("Connection Lost"), this))
    , m_message(new QLabel(
          QStringLiteral("Unable to connect to the server. Please check your connection."), this))
    , m_reconnect(new QPushButton(QStringLiteral("Reconnect"), this))
{
    setObjectName(QStringLiteral("connectionLost"));
    setProperty("card", true);
    // The fixed width lets the word-wrapped message break into lines instead of widening the card.
    setFixedWidth(cardWidth);
    m_icon->setObjectName(QStringLiteral("connectionLostIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    // The label is a little taller than the 56-pixel icon, leaving a small gap below it.
    m_icon->setFixedHeight(iconSize + Spacing::s);
    m_heading->setObjectName(QStringLiteral("connectionLostHeading"));
    m_heading->setProperty("role", QStringLiteral("title"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("connectionLostMessage"));
    m_message->setProperty("role", QStringLiteral("muted"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_reconnect->setObjectName(QStringLiteral("reconnectButton"));
    m_reconnect->setProperty("kind", QStringLiteral("primary"));
    m_reconnect->setCursor(Qt::PointingHandCursor);
    // Connecting signal to signal forwards the click without a slot in between.
    connect(m_reconnect, &QPushButton::clicked, this, &ConnectionLostCard::reconnectRequested);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    column->setSpacing(Spacing::m);
    column->addWidget(m_icon);
    column->addWidget(m_heading);
    column->addWidget(m_message);
    column->addSpacing(Spacing::s);
    // Aligned in the column so the button keeps its natural width rather than stretching across
    // the card.
    column->addWidget(m_reconnect, 0, Qt::AlignHCenter);
    refreshIcon();
}

QString ConnectionLostCard::heading() const
{
    return m_heading->text();
}

QString ConnectionLostCard::message() const
{
    return m_message->text();
}

void ConnectionLostCard::refreshIcon()
{
    // Rendered at the widget's device pixel ratio so the icon stays sharp on high-density screens.
    m_icon->setPixmap(Icons::pixmap(
        MaterialIcon::errorOutline, ThemeColors::of(*this).error, iconSize, devicePixelRatioF()));
}

void ConnectionLostCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The pixmap holds a fixed colour, so it must be drawn again when isThemeChange reports a new
    // theme.
    if (isThemeChange(event))
        refreshIcon();
}

} // namespace corvane::ui
