#pragma once

#include <QMetaType>

namespace corvane::term {

// A cell by row and column. Rows 0 and up are the screen; negative rows are the scroll-back,
// -1 being the line that left the screen last. Ordered the way text flows.
struct TerminalPosition
{
    int row = 0;
    int column = 0;

    friend constexpr bool operator==(const TerminalPosition &, const TerminalPosition &) = default;
    friend constexpr bool operator<(const TerminalPosition &a, const TerminalPosition &b)
    {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
};

} // namespace corvane::term

// Carried in signals and test tables.
Q_DECLARE_METATYPE(corvane::term::TerminalPosition)
