/*
 * Builds a card with a header, a computer icon and the uptime text in a monospace TwoLineLabel.
 * setUptime and uptime pass the text straight through to the label. The icon is a pixmap drawn in
 * the theme's muted colour, so refreshIcon runs at construction and again whenever event sees a
 * theme change.
 */
#include "ui/monitoring/uptime_card.h"

#include "ui/monitoring/card_header.h"
#include "ui/monitoring/two_line_label.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr auto timerGlyph = static_cast<MaterialIcon>(0xe425); // Material Icons "timer"
constexpr int computerSize = 28;
} // namespace

UptimeCard::UptimeCard(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_text(new TwoLineLabel(this))
{
    setProperty("card", true);
    setObjectName(QStringLiteral("uptimeCard"));
    m_icon->setFixedSize(computerSize, computerSize);
    m_text->setFont(AppTheme::monoFont(13));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    column->setSpacing(Spacing::s);
    column->addWidget(new CardHeader(timerGlyph, QStringLiteral("Uptime"), this));
    // Stretches above and below centre the icon and the text vertically in the card.
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_text);
    column->addStretch(1);
    refreshIcon();
}

void UptimeCard::setUptime(const QString &text)
{
    m_text->setText(text);
}

QString UptimeCard::uptime() const
{
    return m_text->text();
}

bool UptimeCard::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void UptimeCard::refreshIcon()
{
    // The pixmap is drawn at the device pixel ratio so the 28 px icon stays sharp on high-density
    // screens.
    m_icon->setPixmap(Icons::pixmap(
        MaterialIcon::computer, ThemeColors::of(*this).muted, computerSize, devicePixelRatioF()));
}

} // namespace corvane::ui
