#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QStackedWidget;

namespace corvane::ui {

class TrendChartView;
struct ThemeColors;

// A card with one trend: its grey title over the chart, or "No data yet" while there is none.
class TrendChart final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendChart)

public:
    TrendChart(const QString &title,
               std::function<QColor(const ThemeColors &)> seriesColor,
               QWidget *parent = nullptr);

    void setValues(const QList<double> &values);
    QString title() const;
    bool showsChart() const;
    TrendChartView *view() const { return m_view; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    QLabel *m_title;
    QStackedWidget *m_body;
    QLabel *m_empty;
    TrendChartView *m_view;
};

} // namespace corvane::ui
