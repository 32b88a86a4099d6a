/*
 * Turns the state of a SessionReconnector into a banner: an icon, a bold headline with a status
 * after it, the reason in a one-line caption, and the Reconnect now and Stop buttons. Each change
 * the reconnector signals (state, countdown or reason) runs render. Render rebuilds every text
 * from the reconnector, shows or hides the banner and each button, and then calls
 * refreshThemeParts to pick the warning or error colours and the icon. The banner keeps only the
 * last headline and status strings, for its getters. A resize flips the outer layout between side
 * by side and stacked, and a theme change redoes the colours.
 */
#include "ui/widgets/reconnect_banner.h"

#include "core/ssh/session_reconnector.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

using State = core::SessionReconnector::State;

constexpr int iconSize = 22;
// Below this width the actions go under the text instead of beside it.
constexpr int stackedBelow = 620;

// Every state besides stopped and failed reads as a lost connection, idle included, though render
// hides the banner for idle.
QString headlineFor(State state)
{
    switch (state) {
    case State::stopped:
        return QStringLiteral("Disconnected");
    case State::failed:
        return QStringLiteral("Reconnect failed");
    default:
        return QStringLiteral("Connection lost");
    }
}

// Only waiting uses the seconds; waiting with 7 seconds left gives "Reconnecting in 7 s…".
QString statusFor(State state, int secondsLeft)
{
    switch (state) {
    case State::waiting:
        return QStringLiteral("Reconnecting in %1 s…").arg(secondsLeft);
    case State::reconnecting:
        return QStringLiteral("Reconnecting…");
    case State::stopped:
        return QStringLiteral("Reconnecting stopped");
    case State::failed:
        return QStringLiteral("The server refused the connection; not retried");
    case State::idle:
        break;
    }
    // Reached for idle, so an idle reconnector gives an empty status.
    return {};
}

} // namespace

ReconnectBanner::ReconnectBanner(core::SessionReconnector &reconnector, QWidget *parent)
    : QWidget(parent)
    , m_reconnector(reconnector)
{
    setObjectName(QStringLiteral("reconnectBanner"));
    // Lets the stylesheet set in refreshThemeParts paint the background and border of this plain
    // QWidget.
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(QStringLiteral("Connection status"));

    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconSize, iconSize);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("reconnectMessage"));
    // Rich text so render can bold the headline; render escapes both parts first, so characters
    // such as < in them show as text.
    m_message->setTextFormat(Qt::RichText);
    m_message->setWordWrap(true);
    // The reason sits in an elided label so a long message stays on one line; render also puts the
    // full text in its tooltip.
    m_detail = new ElidedLabel(QString(), this);
    m_detail->setObjectName(QStringLiteral("reconnectDetail"));
    m_detail->setProperty("role", QStringLiteral("caption"));

    m_reconnectNow = new ActionButton(
        MaterialIcon::refresh, QStringLiteral("Reconnect now"), ActionButton::Kind::primary, this);
    m_reconnectNow->setAccessibleName(QStringLiteral("Reconnect now"));
    m_stop = new ActionButton(
        MaterialIcon::stop, QStringLiteral("Stop"), ActionButton::Kind::outlined, this);
    m_stop->setAccessibleName(QStringLiteral("Stop reconnecting"));
    m_stop->setToolTip(QStringLiteral("Stop reconnecting"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_message);
    texts->addWidget(m_detail);
    auto *message = new QHBoxLayout;
    message->setSpacing(Spacing::m);
    message->addWidget(m_icon, 0, Qt::AlignTop);
    message->addLayout(texts, 1);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(Spacing::s);
    actions->addStretch(1);
    actions->addWidget(m_reconnectNow);
    actions->addWidget(m_stop);

    // A QBoxLayout rather than a fixed horizontal one, so resizeEvent can switch its direction.
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(Spacing::l, Spacing::m, Spacing::l, Spacing::m);
    m_layout->setSpacing(Spacing::m);
    m_layout->addLayout(message, 1);
    m_layout->addLayout(actions);

    // The buttons only forward to the reconnector; the banner changes when the reconnector signals
    // back, not on the click itself.
    connect(m_reconnectNow, &QPushButton::clicked, this, [this] { m_reconnector.reconnectNow(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_reconnector.stop(); });
    using Reconnector = core::SessionReconnector;
    // All three signals lead to the same full render, so the order in which they arrive makes no
    // difference.
    connect(&m_reconnector, &Reconnector::stateChanged, this, &ReconnectBanner::render);
    connect(&m_reconnector, &Reconnector::secondsLeftChanged, this, &ReconnectBanner::render);
    connect(&m_reconnector, &Reconnector::reasonChanged, this, &ReconnectBanner::render);
    refreshThemeParts();
    // Renders at once so the banner matches a reconnector that is already past idle, or hides
    // itself if it is idle.
    render();
}

QString ReconnectBanner::headline() const
{
    return m_headline;
}

QString ReconnectBanner::status() const
{
    return m_status;
}

QString ReconnectBanner::detail() const
{
    // The detail has no field of its own; the label holds the reason.
    return m_detail->text();
}

void ReconnectBanner::render()
{
    const State state = m_reconnector.state();
    // The banner hides itself only while the reconnector is idle.
    setVisible(state != State::idle);
    m_headline = headlineFor(state);
    m_status = statusFor(state, m_reconnector.secondsLeft());
    // Waiting with 5 seconds left gives <b>Connection lost</b> followed by two non-breaking spaces
    // and "Reconnecting in 5 s…".
    m_message->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;%2")
                           .arg(m_headline.toHtmlEscaped(), m_status.toHtmlEscaped()));
    // Screen readers get the same two parts as plain text joined by a full stop, without the
    // markup.
    m_message->setAccessibleName(m_headline + QStringLiteral(". ") + m_status);
    m_detail->setText(m_reconnector.reason());
    m_detail->setToolTip(m_reconnector.reason());
    // Reconnect now hides only while an attempt runs; Stop shows only while waiting or
    // reconnecting, since stopped and failed have nothing left to stop.
    m_reconnectNow->setVisible(state != State::reconnecting);
    m_stop->setVisible(state == State::waiting || state == State::reconnecting);
    // The accent depends on the state, so colours and icon are redone on every render.
    refreshThemeParts();
}

void ReconnectBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A banner 600 pixels wide is below 620, so the actions go under the text; at 620 or more they
    // sit to the right.
    const auto direction
        = width() < stackedBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // The direction is set only when it differs, so repeated resizes don't ask the layout to
    // change each time.
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

bool ReconnectBanner::event(QEvent *event)
{
    // The base handles the event first; for events isThemeChange accepts, the theme parts are
    // redone, and the base's result is returned unchanged.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshThemeParts();
    return handled;
}

// A refusal is an error; a connection on its way back is only a warning.
void ReconnectBanner::refreshThemeParts()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const bool refused = m_reconnector.state() == State::failed;
    // Failed uses the error colour; every other state uses the warning colour.
    const QColor accent = refused ? colors.error : colors.warning;
    // The background is the accent at 18% opacity on dark themes and 12% on light ones; the bottom
    // border is the accent at half opacity.
    const QString sheet
        = QStringLiteral("#reconnectBanner { background: %1; border-bottom: 1px solid %2; }"
                         "#reconnectMessage { color: %3; }")
              .arg(withAlpha(accent, colors.dark ? 0.18 : 0.12).name(QColor::HexArgb),
                   withAlpha(accent, 0.5).name(QColor::HexArgb),
                   colors.heading.name());
    // Skipped when unchanged, because every render calls this and setting the same sheet again
    // would restyle the widget again.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    const MaterialIcon glyph = refused ? MaterialIcon::errorOutline : MaterialIcon::cloudOff;
    // Drawn at the widget's device pixel ratio so the 22-pixel icon stays sharp on high-density
    // screens.
    m_icon->setPixmap(Icons::pixmap(glyph, accent, iconSize, devicePixelRatioF()));
}

} // namespace corvane::ui
