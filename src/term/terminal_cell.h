#pragma once

#include "term/terminal_color.h"

#include <vector>

namespace corvane::term {

// One character cell of the screen or the scroll-back. Kept small and trivially copyable: the
// scroll-back holds tens of thousands of lines of these. A default cell is all zero bytes, so
// that blanking a line is a plain memset.
struct TerminalCell
{
    enum Attribute : quint8 {
        Bold = 1 << 0,
        Italic = 1 << 1,
        Blink = 1 << 2,
        Reverse = 1 << 3,
        Strike = 1 << 4,
    };
    enum class Underline : quint8 { None, Single, Double, Curly };
    // A wide character takes its own column and the next, whose cell is its tail.
    enum class Span : quint8 { Single, Wide, WideTail };

    char32_t character = 0; // 0 for a cell nothing was written to
    char32_t mark = 0;      // a combining mark drawn over the character; further ones are dropped
    TerminalColor foreground;
    TerminalColor background;
    quint8 attributes = 0;
    Underline underline = Underline::None;
    Span span = Span::Single;

    // Columns the cell's character takes: 1, 2 for a wide one, 0 for a wide one's tail.
    int width() const { return span == Span::Single ? 1 : span == Span::Wide ? 2 : 0; }
    bool has(Attribute attribute) const { return attributes & attribute; }
    // Nothing written and nothing to draw: what trailing space on a line consists of.
    bool isBlank() const
    {
        return character == 0 && attributes == 0 && underline == Underline::None
               && background.isDefault();
    }

    friend bool operator==(const TerminalCell &, const TerminalCell &) = default;
};

// A row of cells. Lines on the screen are exactly as wide as the screen; lines in the
// scroll-back keep only up to their last visible cell.
using TerminalLine = std::vector<TerminalCell>;

} // namespace corvane::term
