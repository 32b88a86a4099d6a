// The monitoring page's own widgets on their own: the trend range and curve of a chart and the
// two-line uptime text.
#include "support/test_main.h"
#include "ui/monitoring/trend_chart_view.h"
#include "ui/monitoring/trend_range.h"
#include "ui/monitoring/two_line_label.h"
#include "ui/theme/theme_colors.h"

#include <QApplication>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

namespace corvane::test {

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the named rows
// that the slot of the same name reads back with QFETCH.
class TestMonitoringWidgets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row expects a tenth of the spread between the lowest and highest value added on each
    // side: 40 and 60 give a spread of 20, so 38 to 62. The bottom never goes below zero, and
    // equal values widen by one on each side.
    void trendRange_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::newRow("40 and 60") << QList<double>{40, 60} << 38.0 << 62.0;
        QTest::newRow("1 and 3") << QList<double>{1, 3} << 0.8 << 3.2;
        QTest::newRow("0 and 10 stops at 0") << QList<double>{0, 10} << 0.0 << 11.0;
        QTest::newRow("middle values do not matter")
            << QList<double>{60, 45, 40, 55} << 38.0 << 62.0;
        QTest::newRow("all equal") << QList<double>{50, 50} << 49.0 << 51.0;
        // Widening 0 by one each way would give -1 to 1; the zero floor leaves 0 to 1.
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << 0.0 << 1.0;
    }

    void trendRange()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, bottom);
        QFETCH(double, top);
        // The range is checked on its own first, then the chart view must put the same bounds on
        // its value axis.
        const ui::TrendRange range = ui::TrendRange::of(values);
        QCOMPARE(range.bottom, bottom);
        QCOMPARE(range.top, top);
        // The colour function receives the theme colours but returns blue whatever they are.
        ui::TrendChartView view([](const ui::ThemeColors &) { return QColor(Qt::blue); });
        view.setValues(values);
        QCOMPARE(view.valueAxis()->min(), bottom);
        QCOMPARE(view.valueAxis()->max(), top);
        // Ticks are dynamic, anchored at 0 and spaced 25 apart in every row, whatever the range.
        QCOMPARE(view.valueAxis()->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(view.valueAxis()->tickAnchor(), 0.0);
        QCOMPARE(view.valueAxis()->tickInterval(), 25.0);
        // The curve passes through every value at its position in the history.
        const auto points = view.line()->points();
        for (qsizetype i = 0; i < values.size(); ++i)
            QVERIFY(std::any_of(points.cbegin(), points.cend(), [&](const QPointF &point) {
                // Adding 1 to both sides keeps qFuzzyCompare usable, because it compares relative
                // size and cannot match against 0; for the first point, x 0 becomes 1 against 1.
                return qFuzzyCompare(point.x() + 1, double(i) + 1)
                       && qFuzzyCompare(point.y() + 1, values.at(i) + 1);
            }));
    }

    // Shapes where a smoothed curve could overshoot: a step into a flat run, a single spike and a
    // full zig-zag.
    void curveStaysBetweenNeighbouringValues_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("step then flat") << QList<double>{71, 83, 83, 83};
        QTest::newRow("spike") << QList<double>{10, 10, 90, 10, 10};
        QTest::newRow("zig-zag") << QList<double>{0, 100, 0, 100};
    }

    void curveStaysBetweenNeighbouringValues()
    {
        QFETCH(QList<double>, values);
        const auto curve = ui::TrendChartView::smoothCurve(values);
        // More points than values shows that the curve is filled in between the values, not just
        // joined.
        QVERIFY(curve.size() > values.size());
        for (const QPointF &point : curve) {
            // The segment is the whole part of x, capped at size - 2 so that the final point stays
            // in range. With 4 values, x = 3 gives segment min(3, 2) = 2, which is checked between
            // values 2 and 3.
            const auto segment = std::min<qsizetype>(qsizetype(point.x()), values.size() - 2);
            const double low = std::min(values.at(segment), values.at(segment + 1));
            const double high = std::max(values.at(segment), values.at(segment + 1));
            // The 1e-9 margin lets rounding through without letting a real overshoot pass.
            QVERIFY2(point.y() >= low - 1e-9 && point.y() <= high + 1e-9,
                     qPrintable(QStringLiteral("%1 at x %2").arg(point.y()).arg(point.x())));
        }
        // Smooth, yet through every value.
        for (qsizetype i = 0; i < values.size(); ++i)
            QVERIFY(curve.contains(QPointF(double(i), values.at(i))));
    }

    void uptimeFitsInTwoLines()
    {
        ui::TwoLineLabel label;
        // 120 by 60 pixels is too small for the long text on two lines.
        label.resize(120, 60);
        label.setText(QStringLiteral("12 weeks, 6 days, 23 hours, 59 minutes and then some more"));
        const QStringList lines = label.lines();
        QCOMPARE(lines.size(), 2);
        // U+2026 is the horizontal ellipsis; the cut text must end the second line with it.
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        label.setText(QStringLiteral("5 minutes"));
        // Text that fits stays on a single line, unchanged.
        QCOMPARE(label.lines(), QStringList{QStringLiteral("5 minutes")});
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestMonitoringWidgets)
#include "tst_monitoring_widgets.moc"
