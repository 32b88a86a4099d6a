/*
 * Plots a list of percentages as a smoothed line over a translucent area using Qt Charts.
 * setValues stores the values and sets both axis ranges, taking the vertical one from TrendRange.
 * It then feeds the same smoothCurve points to the line and to the area's upper edge. applyTheme
 * colours the series, grid, frame and tooltip, and runs again on each theme change. Mouse moves
 * and presses call showTooltipAt, which snaps to the nearest value's index, and leaving the view
 * hides the tooltip.
 */
#include "ui/monitoring/trend_chart_view.h"

#include "ui/monitoring/monitoring_format.h"
#include "ui/monitoring/trend_range.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"

#include <QAreaSeries>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int animationMs = 150;
constexpr qreal seriesWidth = 2;
constexpr qreal singlePointSize = 7;

} // namespace

TrendChartView::TrendChartView(SeriesColor seriesColor, QWidget *parent)
    : QChartView(new QChart, parent)
    , m_colorOf(std::move(seriesColor))
    , m_line(new QLineSeries)
    , m_areaEdge(new QLineSeries)
    , m_area(new QAreaSeries)
    , m_axisX(new QValueAxis)
    , m_axisY(new QValueAxis)
    , m_tooltip(new QLabel(this))
{
    setObjectName(QStringLiteral("trendChart"));
    setFixedHeight(chartHeight);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    setMouseTracking(true);

    QChart *chart = this->chart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, Spacing::xs, Spacing::xs, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(animationMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));

    // The fill's edge is a series of its own: the area owns it, the line is drawn on top.
    m_areaEdge->setParent(m_area);
    m_area->setUpperSeries(m_areaEdge);
    // The area is added before the line so that the line is drawn over the fill.
    chart->addSeries(m_area);
    chart->addSeries(m_line);
    setUpAxes();

    m_tooltip->setObjectName(QStringLiteral("chartTooltip"));
    m_tooltip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tooltip->hide();
    applyTheme();
}

void TrendChartView::setUpAxes()
{
    QChart *chart = this->chart();
    // The axes have to be on the chart before a series can attach to them.
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    for (QAbstractSeries *series :
         {static_cast<QAbstractSeries *>(m_area), static_cast<QAbstractSeries *>(m_line)}) {
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    m_axisX->setVisible(false);
    m_axisX->setGridLineVisible(false);
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks anchored at 0 every gridStep put grid lines at 0, 25, 50 and so on whatever
    // the range, and the label format prints them as whole percentages such as 50%.
    m_axisY->setTickAnchor(0);
    m_axisY->setTickInterval(gridStep);
    m_axisY->setMinorTickCount(0);
    m_axisY->setLabelFormat(QStringLiteral("%d%%"));
    m_axisY->setLineVisible(false);
    QFont labels = font();
    labels.setPixelSize(10);
    m_axisY->setLabelsFont(labels);
}

void TrendChartView::applyTheme()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor series = m_colorOf(colors);
    QPen line(series, seriesWidth);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    m_line->setPen(line);
    // The area has no outline; its top edge is drawn by the line series alone.
    m_area->setPen(Qt::NoPen);
    m_area->setBrush(withAlpha(series, 0.10));

    m_axisY->setLabelsColor(colors.muted);
    m_axisY->setGridLinePen(QPen(withAlpha(colors.muted, 0.20), 1));
    chart()->setPlotAreaBackgroundBrush(Qt::NoBrush);
    // The theme's dividers are grey at low opacity; the frame is one of them.
    chart()->setPlotAreaBackgroundPen(QPen(withAlpha(colors.muted, 0.20), 1));

    m_tooltip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-size: 11px;"
                                            " border-radius: 6px; padding: 3px 6px; }")
                                 .arg(colors.inverseSurface.name(), colors.onInverse.name()));
}

QColor TrendChartView::seriesColor() const
{
    return m_line->pen().color();
}

void TrendChartView::setValues(const QList<double> &values)
{
    // Unchanged values return early, so a repeated update neither restarts the series animation
    // nor hides an open tooltip.
    if (values == m_values)
        return;
    m_values = values;
    const TrendRange range = TrendRange::of(values);
    m_axisY->setRange(range.bottom, range.top);
    const bool single = values.size() == 1;
    // A single value at x = 0 gets the range -1 to 1 so that it sits centred. n values span 0 to n
    // - 1, and an empty list falls back to 0 to 1 through the max.
    m_axisX->setRange(single ? -1.0 : 0.0, single ? 1.0 : std::max<double>(1, values.size() - 1));

    const QList<QPointF> curve = smoothCurve(values);
    // One value draws no line segment, so its marker is shown instead.
    m_line->setPointsVisible(single);
    m_line->setMarkerSize(singlePointSize);
    m_line->replace(curve);
    m_areaEdge->replace(curve);
    m_tooltip->hide();
}

QList<QPointF>
TrendChartView::smoothCurve(const QList<double> &values, double smoothness, int stepsPerSegment)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append(QPointF(double(i), values.at(i)));
    // Fewer than three values are returned as they are, joined by straight segments.
    if (points.size() < 3)
        return points;

    QList<QPointF> curve{points.first()};
    // Each segment appends stepsPerSegment points, with t running from 1/steps to 1, so a shared
    // end appears only once; three values give 1 + 2 × 8 = 17 points. At either end of the list,
    // the missing neighbour is the end point itself.
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF &from = points.at(i);
        const QPointF &to = points.at(i + 1);
        const QPointF &before = points.at(std::max<qsizetype>(0, i - 1));
        const QPointF &after = points.at(std::min(points.size() - 1, i + 2));
        QPointF control1 = from + (to - before) * smoothness;
        QPointF control2 = to - (after - from) * smoothness;
        // Kept between the segment's ends, so a step in the values does not swing past them
        // (a figure that jumps from 71 to 83 and stays never seems to reach 85).
        const double low = std::min(from.y(), to.y());
        const double high = std::max(from.y(), to.y());
        // Take the values 71, 83, 83. On the second segment, control1 = (1, 83) + ((2, 83) - (0,
        // 71)) × 0.3 = (1.6, 86.6), which is clamped to 83, so the flat stretch stays flat.
        control1.setY(std::clamp(control1.y(), low, high));
        control2.setY(std::clamp(control2.y(), low, high));
        for (int step = 1; step <= stepsPerSegment; ++step) {
            const double t = double(step) / stepsPerSegment;
            const double u = 1 - t;
            curve.append(from * (u * u * u) + control1 * (3 * u * u * t)
                         + control2 * (3 * u * t * t) + to * (t * t * t));
        }
    }
    return curve;
}

void TrendChartView::showTooltipAt(const QPointF &position)
{
    // A few pixels of slack around the plot area keep the tooltip working at the chart's edges.
    if (m_values.isEmpty() || !chart()->plotArea().adjusted(-4, -4, 4, 4).contains(position)) {
        m_tooltip->hide();
        return;
    }
    const QPointF value = chart()->mapToValue(position, m_line);
    // The pointer's x in value units is rounded to the nearest index and clamped, so a position
    // past either end shows the first or last value.
    const auto index = std::clamp<qsizetype>(qRound(value.x()), 0, m_values.size() - 1);
    const double figure = m_values.at(index);
    m_tooltip->setText(QString::number(figure, 'f', 1) + u'%');
    m_tooltip->adjustSize();
    const QPointF anchor = chart()->mapToPosition(QPointF(double(index), figure), m_line);
    // The tooltip is centred over the point and kept inside the view horizontally. It goes
    // Spacing::s above the point, or below it when it would otherwise leave the top.
    const int x = std::clamp(
        int(anchor.x()) - m_tooltip->width() / 2, 0, std::max(0, width() - m_tooltip->width()));
    int y = int(anchor.y()) - m_tooltip->height() - Spacing::s;
    if (y < 0)
        y = int(anchor.y()) + Spacing::s;
    m_tooltip->move(x, std::clamp(y, 0, std::max(0, height() - m_tooltip->height())));
    m_tooltip->show();
    // Raised so it is drawn above the chart scene.
    m_tooltip->raise();
}

bool TrendChartView::event(QEvent *event)
{
    // The base class handles the event first; a theme change then re-reads the colours.
    const bool handled = QChartView::event(event);
    if (isThemeChange(event))
        applyTheme();
    return handled;
}

void TrendChartView::mouseMoveEvent(QMouseEvent *event)
{
    showTooltipAt(event->position());
    QChartView::mouseMoveEvent(event);
}

void TrendChartView::mousePressEvent(QMouseEvent *event)
{
    // A press shows the tooltip too, without any prior move.
    showTooltipAt(event->position());
    QChartView::mousePressEvent(event);
}

void TrendChartView::leaveEvent(QEvent *event)
{
    m_tooltip->hide();
    QChartView::leaveEvent(event);
}

} // namespace corvane::ui
