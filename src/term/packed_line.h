#pragma once

#include "term/terminal_cell.h"

#include <cstddef>

namespace corvane::term {

// A line of the scroll-back in about the memory its text needs, where a row of cells takes
// twenty bytes a column however little it shows. Most lines are one colour, or a few runs of
// the same colours and attributes, over characters of one byte, so a line keeps one style per
// run of cells that look alike and its characters as bytes, or, when any needs more (a
// character beyond Latin-1, a wide one, a combining mark), four bytes each with a byte saying
// how it spans and whether a mark goes over it.
//
// The bytes live wherever the owner puts them (the scroll-back packs lines one after another
// into large blocks); a PackedLine only reads them. Unpacking gives back exactly the cells
// that were packed.
class PackedLine final
{
public:
    // The longest line kept; cells beyond it are dropped (no screen is anywhere near as wide).
    static constexpr int maxLength = 0xFFFF;

    // What packing some cells takes, measured before the room for them is found.
    struct Layout
    {
        int length = 0;
        int runs = 0;
        int marks = 0;
        bool narrow = true;

        size_t bytes() const;
    };

    static Layout measure(const TerminalCell *cells, int length);
    // Writes layout.bytes() bytes at into.
    static PackedLine pack(const TerminalCell *cells, const Layout &layout, std::byte *into);

    explicit PackedLine(const std::byte *data)
        : m_data(data)
    {}

    int size() const;
    size_t bytes() const;
    TerminalLine unpack() const;
    // The cell at a column; a blank one past the end.
    TerminalCell cell(int column) const;

private:
    const std::byte *m_data;
};

} // namespace corvane::term
