/*
 * Shows one percentage metric as a card: a header, a large value, and a meter bar. setValue stores
 * the percentage, formats the text, sets the bar's fraction, and then refreshColor picks a status
 * colour that is shared by the bar and the value text. The colour is chosen again when the theme
 * changes. A left-button press draws a translucent shade over the card until the button is
 * released.
 */
#include "ui/monitoring/metric_card.h"

#include "ui/monitoring/card_header.h"
#include "ui/monitoring/meter_bar.h"
#include "ui/monitoring/monitoring_format.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

MetricCard::MetricCard(MaterialIcon glyph, const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_header(new CardHeader(glyph, title, this))
    , m_valueLabel(new QLabel(this))
    , m_bar(new MeterBar(this))
{
    setProperty("card", true);
    setObjectName(QStringLiteral("metricCard"));
    m_valueLabel->setObjectName(QStringLiteral("metricValue"));
    m_valueLabel->setFont(AppTheme::headingFont(28, QFont::Bold));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    column->setSpacing(Spacing::m);
    // The stretches above and below centre the content vertically when the card is taller than it
    // needs to be.
    column->addStretch(1);
    column->addWidget(m_header);
    column->addWidget(m_valueLabel);
    column->addWidget(m_bar);
    column->addStretch(1);
    // Sets the initial text, fill and colour through the same path as live updates.
    setValue(0);
}

// Thresholds: below 50 is success and below 75 is warning. For example, 49.9 is success, 50 is
// warning, and 75 or more is error.
QColor MetricCard::statusColor(double percent, const ThemeColors &colors)
{
    if (percent < 50)
        return colors.success;
    if (percent < 75)
        return colors.warning;
    return colors.error;
}

void MetricCard::setValue(double percent)
{
    m_value = percent;
    m_valueLabel->setText(MonitoringFormat::percent(percent));
    // A value of 82 becomes 0.82; anything above 100 is clamped to a full bar by MeterBar.
    m_bar->setFraction(percent / 100.0);
    refreshColor();
}

QString MetricCard::title() const
{
    return m_header->title();
}

QString MetricCard::valueText() const
{
    return m_valueLabel->text();
}

bool MetricCard::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    if (isThemeChange(event))
        refreshColor();
    return handled;
}

void MetricCard::refreshColor()
{
    const QColor color = statusColor(m_value, ThemeColors::of(*this));
    m_bar->setColor(color);
    // The bar always gets the colour, but the stylesheet is only rewritten when the colour
    // actually changes, which avoids an extra restyle on every value update.
    if (color == m_color)
        return;
    m_color = color;
    m_valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

// Pressing the card only acknowledges the touch.
void MetricCard::paintEvent(QPaintEvent *event)
{
    // The frame is painted first, so the press shade lies over the card's own background.
    QFrame::paintEvent(event);
    if (!m_pressed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ThemeColors::of(*this).primary, 0.10));
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Spacing::radiusLarge, Spacing::radiusLarge);
}

void MetricCard::mousePressEvent(QMouseEvent *event)
{
    // Other buttons keep the default handling and do not shade the card.
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Accepted, so that the release comes back here and lifts the shade.
    m_pressed = true;
    update();
    event->accept();
}

void MetricCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release clears the shade, and the event still goes to QFrame afterwards.
    if (m_pressed) {
        m_pressed = false;
        update();
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace corvane::ui
