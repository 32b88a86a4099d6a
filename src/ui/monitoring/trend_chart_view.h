#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>

#include <functional>

class QAreaSeries;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace corvane::ui {

struct ThemeColors;

// A small trend line of percentages: a smooth line over a faint fill, horizontal grid lines
// and left labels every 25, and a tooltip with the value under the pointer.
class TrendChartView final : public QChartView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendChartView)

public:
    static constexpr int chartHeight = 120;
    static constexpr double gridStep = 25;

    // The series colour is looked up in each theme the view is shown in.
    using SeriesColor = std::function<QColor(const ThemeColors &)>;

    explicit TrendChartView(SeriesColor seriesColor, QWidget *parent = nullptr);

    void setValues(const QList<double> &values);
    const QList<double> &values() const { return m_values; }

    // Points of a smooth curve through the values at x = 0, 1, 2, ...: cubic segments whose
    // control points follow the neighbours' direction by the given smoothness, without
    // swinging past the values either side.
    static QList<QPointF>
    smoothCurve(const QList<double> &values, double smoothness = 0.3, int stepsPerSegment = 8);

    QValueAxis *valueAxis() const { return m_axisY; }
    QLineSeries *line() const { return m_line; }
    QAreaSeries *area() const { return m_area; }
    // The tooltip for the point nearest to a position in the view; hidden when none is.
    void showTooltipAt(const QPointF &position);
    QLabel *tooltip() const { return m_tooltip; }
    QColor seriesColor() const;

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyTheme();
    void setUpAxes();

    SeriesColor m_colorOf;
    QList<double> m_values;
    QLineSeries *m_line;
    QLineSeries *m_areaEdge;
    QAreaSeries *m_area;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    QLabel *m_tooltip;
};

} // namespace corvane::ui
