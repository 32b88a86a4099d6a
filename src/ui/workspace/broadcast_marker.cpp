/*
 * Lays out a switch, a caption and a Broadcast badge in one bar, and restyles the bar whenever the
 * switch's state changes. The badge shows only while the pane receives, and the background and
 * bottom border turn to the warning colour. Any change of the switch emits receivingToggled,
 * including one made through setReceiving, because setChecked emits toggled whenever the state
 * changes.
 */
#include "ui/workspace/broadcast_marker.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

BroadcastMarker::BroadcastMarker(QWidget *parent)
    : QFrame(parent)
    , m_switch(new ToggleSwitch(this))
    , m_caption(new ElidedLabel(QStringLiteral("Receive typed input"), this))
    , m_badge(new QLabel(QStringLiteral("Broadcast"), this))
{
    setObjectName(QStringLiteral("broadcastMarker"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::s, Spacing::xs, Spacing::s, Spacing::xs);
    row->setSpacing(Spacing::s);
    row->addWidget(m_switch);
    row->addWidget(m_caption, 1);
    row->addWidget(m_badge);
    // The caption is set as the switch's buddy, tying the label to the switch.
    m_caption->setBuddy(m_switch);
    m_switch->setAccessibleName(QStringLiteral("Receive typed input"));
    m_badge->setObjectName(QStringLiteral("broadcastBadge"));
    m_badge->setAccessibleName(QStringLiteral("Broadcast"));
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool receiving) {
        restyle();
        Q_EMIT receivingToggled(receiving);
    });
    restyle();
}

void BroadcastMarker::setPaneName(const QString &name)
{
    // A pane named web gives "Broadcast for web" and "Receive typed input in web".
    setAccessibleName(QStringLiteral("Broadcast for %1").arg(name));
    m_switch->setAccessibleName(QStringLiteral("Receive typed input in %1").arg(name));
}

void BroadcastMarker::setReceiving(bool receiving)
{
    m_switch->setChecked(receiving);
    // Restyles even when the state is unchanged and toggled did not fire.
    restyle();
}

bool BroadcastMarker::isReceiving() const
{
    return m_switch->isChecked();
}

void BroadcastMarker::restyle()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const bool receiving = m_switch->isChecked();
    m_badge->setVisible(receiving);
    // Receivers stand out in the warning colour: typing there reaches more than one server.
    const QColor fill = receiving ? withAlpha(colors.warning, 0.22) : colors.surfaceAlt;
    const QString sheet
        = QStringLiteral("#broadcastMarker { background: %1; border-bottom: 2px solid %2; }"
                         "#broadcastBadge { color: %3; font-weight: 600; }")
              .arg(fill.name(QColor::HexArgb),
                   (receiving ? colors.warning : colors.border).name(),
                   colors.heading.name());
    // Setting the same sheet again would announce another style change.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void BroadcastMarker::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // For events isThemeChange accepts, the bar restyles with the new theme's colours.
    if (isThemeChange(event))
        restyle();
}

} // namespace corvane::ui
