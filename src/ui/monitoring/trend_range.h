#pragma once

#include <QList>

namespace corvane::ui {

// The vertical range of a trend chart: the values with a tenth of their spread added above
// and below, never reaching below 0.
struct TrendRange
{
    double bottom = 0;
    double top = 0;

    // Values that are all equal get a range of one unit either side.
    static TrendRange of(const QList<double> &values);

    friend bool operator==(const TrendRange &, const TrendRange &) = default;
};

} // namespace corvane::ui
