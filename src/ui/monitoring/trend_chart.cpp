/*
 * Builds a titled card whose fixed-height body stacks a "No data yet" label and a TrendChartView.
 * setValues always forwards the values to the view. It then brings the view to the front for a
 * non-empty list and the label for an empty one, and showsChart reports which of the two is in
 * front.
 */
#include "ui/monitoring/trend_chart.h"

#include "ui/monitoring/trend_chart_view.h"
#include "ui/theme/spacing.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

TrendChart::TrendChart(const QString &title,
                       std::function<QColor(const ThemeColors &)> seriesColor,
                       QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
    , m_body(new QStackedWidget(this))
    , m_empty(new QLabel(QStringLiteral("No data yet"), this))
    , m_view(new TrendChartView(std::move(seriesColor), this))
{
    setProperty("card", true);
    setObjectName(QStringLiteral("trendCard"));
    m_title->setProperty("role", QStringLiteral("muted"));
    m_title->setObjectName(QStringLiteral("trendTitle"));
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_empty->setProperty("role", QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->setFixedHeight(TrendChartView::chartHeight);
    // The first page added becomes current, so the card shows the empty label until values arrive.
    // The fixed body height keeps the card from resizing when the pages swap.
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::m, Spacing::l, Spacing::m);
    column->setSpacing(Spacing::s);
    column->addWidget(m_title);
    column->addWidget(m_body);
}

void TrendChart::setValues(const QList<double> &values)
{
    m_view->setValues(values);
    m_body->setCurrentWidget(values.isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
}

QString TrendChart::title() const
{
    return m_title->text();
}

bool TrendChart::showsChart() const
{
    return m_body->currentWidget() == m_view;
}

} // namespace corvane::ui
