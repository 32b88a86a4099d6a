#pragma once

#include "term/terminal_cell.h"

#include <functional>

namespace corvane::term {

// A rectangle of cells, rows and columns each from start (inclusive) to end (exclusive).
struct CellRect
{
    int startRow = 0;
    int endRow = 0;
    int startColumn = 0;
    int endColumn = 0;
};

// The cells of one screen (the normal or the alternate one). Rows are separate vectors kept in a
// ring: scrolling the whole screen, by far the commonest thing a terminal does, only moves the
// ring's start, and scrolling a region swaps row handles; no cell is copied for either.
class ScreenBuffer final
{
public:
    ScreenBuffer(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    TerminalLine &line(int row) { return m_lines[slot(row)]; }
    const TerminalLine &line(int row) const { return m_lines[slot(row)]; }
    TerminalCell &cell(int row, int column) { return line(row)[size_t(column)]; }

    // Changes the width of every row and drops or adds rows at the bottom.
    void resize(int rows, int columns);
    // Removes count rows from the top; the rows below move up.
    void dropTop(int count);
    // Adds rows at the top, pushing the rest down; the bottom rows fall off.
    void insertTop(std::vector<TerminalLine> lines);

    void erase(const CellRect &rect, const TerminalCell &blank);
    void eraseAll(const TerminalCell &blank);
    // Moves the content of rect up by downward rows and left by rightward columns (negative
    // values move it down or right) and fills what is uncovered with blank. Rows that leave
    // the top of a full-width region are first shown to leaving, oldest first.
    void scroll(const CellRect &rect,
                int downward,
                int rightward,
                const TerminalCell &blank,
                const std::function<void(const TerminalLine &)> &leaving = {});
    void moveCells(const CellRect &dest, const CellRect &src);

private:
    size_t slot(int row) const
    {
        const size_t index = m_top + size_t(row);
        return index < size_t(m_rows) ? index : index - size_t(m_rows);
    }
    // Makes the ring start at the first row again, for the operations that change its length.
    void unwind();
    void scrollRows(const CellRect &rect,
                    int downward,
                    const TerminalCell &blank,
                    const std::function<void(const TerminalLine &)> &leaving);

    std::vector<TerminalLine> m_lines;
    size_t m_top = 0; // the slot of row 0
    int m_rows;
    int m_columns;
};

} // namespace corvane::term
