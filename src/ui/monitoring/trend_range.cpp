/*
 * Pads the value span by a tenth on each side and floors the bottom at 0. For example, 40 and 60
 * give 38 to 62, all-50 values give 49 to 51, and an empty list gives 0 to 1.
 */
#include "ui/monitoring/trend_range.h"

#include <algorithm>

namespace corvane::ui {

TrendRange TrendRange::of(const QList<double> &values)
{
    if (values.isEmpty())
        return {0, 1};
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    const double margin = (*high - *low) * 0.1;
    if (margin <= 0)
        return {std::max(0.0, *low - 1), *high + 1};
    return {std::max(0.0, *low - margin), *high + margin};
}

} // namespace corvane::ui
