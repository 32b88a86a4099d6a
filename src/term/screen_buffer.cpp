/*
 * Holds one screen's cells as a vector of row vectors addressed through a ring: m_top is the slot
 * holding row 0, and slot() wraps row numbers past the end of the vector. Scrolling the whole
 * screen only moves m_top. Operations that change the number of rows first call unwind, because
 * they insert, erase or resize at vector positions. Other scrolls either swap whole rows (full
 * width) or copy cells through moveCells, and then blank the uncovered part with erase.
 */
#include "term/screen_buffer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace corvane::term {

static_assert(std::is_trivially_copyable_v<TerminalCell>, "erase() clears cells with memset");

ScreenBuffer::ScreenBuffer(int rows, int columns)
    : m_lines(size_t(rows), TerminalLine(size_t(columns)))
    , m_rows(rows)
    , m_columns(columns)
{}

void ScreenBuffer::unwind()
{
    // Rotates so the row at m_top lands in slot 0 with the order kept; after this, vector
    // positions equal row numbers.
    std::rotate(m_lines.begin(), m_lines.begin() + qsizetype(m_top), m_lines.end());
    m_top = 0;
}

void ScreenBuffer::resize(int rows, int columns)
{
    unwind();
    m_rows = rows;
    m_columns = columns;
    // With the ring unwound, shrinking drops the bottom rows and growing appends empty rows, which
    // the loop then widens to default cells.
    m_lines.resize(size_t(rows));
    for (TerminalLine &line : m_lines) {
        line.resize(size_t(columns));
        // A wide character cut in half at the new right edge would leave half a glyph.
        if (!line.empty() && line.back().width() == 2)
            line.back() = TerminalCell{};
    }
}

void ScreenBuffer::dropTop(int count)
{
    // Clamping keeps the erase inside the vector; the buffer has fewer rows afterwards, until it
    // is resized again.
    count = std::clamp(count, 0, rows());
    unwind();
    m_lines.erase(m_lines.begin(), m_lines.begin() + count);
    m_rows -= count;
}

void ScreenBuffer::insertTop(std::vector<TerminalLine> lines)
{
    // The row count is restored after inserting, so as many bottom rows fall off as were inserted:
    // 24 rows plus 3 become 27, then 24 again.
    const int total = rows();
    unwind();
    for (TerminalLine &line : lines)
        line.resize(size_t(m_columns));
    m_lines.insert(m_lines.begin(),
                   std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    m_lines.resize(size_t(total));
    m_rows = total;
}

void ScreenBuffer::erase(const CellRect &rect, const TerminalCell &blank)
{
    const int startColumn = std::max(rect.startColumn, 0);
    const int endColumn = std::min(rect.endColumn, m_columns);
    if (startColumn >= endColumn)
        return;
    // The default cell is all zero bytes, so blanking with it is a memset; any other blank is
    // copied cell by cell.
    const bool plain = blank == TerminalCell{};
    for (int row = std::max(rect.startRow, 0); row < std::min(rect.endRow, rows()); ++row) {
        TerminalCell *cells = line(row).data();
        if (plain)
            std::memset(static_cast<void *>(cells + startColumn),
                        0,
                        sizeof(TerminalCell) * size_t(endColumn - startColumn));
        else
            std::fill(cells + startColumn, cells + endColumn, blank);
    }
}

void ScreenBuffer::eraseAll(const TerminalCell &blank)
{
    erase({0, rows(), 0, m_columns}, blank);
}

void ScreenBuffer::scroll(const CellRect &rect,
                          int downward,
                          int rightward,
                          const TerminalCell &blank,
                          const std::function<void(const TerminalLine &)> &leaving)
{
    const int height = rect.endRow - rect.startRow;
    const int width = rect.endColumn - rect.startColumn;
    if (height <= 0 || width <= 0)
        return;
    // Full-width rows with no sideways move can be scrolled by moving whole row vectors, and this
    // is the only path that reports leaving rows.
    if (rightward == 0 && rect.startColumn == 0 && rect.endColumn == m_columns) {
        scrollRows(rect, downward, blank, leaving);
        return;
    }
    // A shift as large as the rectangle leaves nothing in place, so it is all blanked.
    if (std::abs(downward) >= height || std::abs(rightward) >= width) {
        erase(rect, blank);
        return;
    }
    // The part that stays, before and after the move.
    CellRect src = rect;
    CellRect dest = rect;
    // For example, rows 2 to 10 moved up by 3 copy source rows 5 to 10 onto rows 2 to 7, and rows
    // 7 to 10 are then blanked.
    if (downward >= 0) {
        src.startRow += downward;
        dest.endRow -= downward;
    } else {
        src.endRow += downward;
        dest.startRow -= downward;
    }
    if (rightward >= 0) {
        src.startColumn += rightward;
        dest.endColumn -= rightward;
    } else {
        src.endColumn += rightward;
        dest.startColumn -= rightward;
    }
    moveCells(dest, src);
    if (downward > 0)
        erase({rect.endRow - downward, rect.endRow, rect.startColumn, rect.endColumn}, blank);
    else if (downward < 0)
        erase({rect.startRow, rect.startRow - downward, rect.startColumn, rect.endColumn}, blank);
    if (rightward > 0)
        erase({rect.startRow, rect.endRow, rect.endColumn - rightward, rect.endColumn}, blank);
    else if (rightward < 0)
        erase({rect.startRow, rect.endRow, rect.startColumn, rect.startColumn - rightward}, blank);
}

void ScreenBuffer::scrollRows(const CellRect &rect,
                              int downward,
                              const TerminalCell &blank,
                              const std::function<void(const TerminalLine &)> &leaving)
{
    const int height = rect.endRow - rect.startRow;
    // A shift beyond the region shifts all of it out.
    const int count = std::min(std::abs(downward), height);
    if (count == 0)
        return;
    if (downward > 0) {
        // Rows are reported before they are overwritten, top row first.
        if (leaving)
            for (int i = 0; i < count; ++i)
                leaving(line(rect.startRow + i));
        // For the whole screen, row count becomes row 0 and the old top rows wrap round to the
        // bottom, where the erase blanks them: 24 rows scrolled by 1 move m_top from 0 to 1.
        if (rect.startRow == 0 && rect.endRow == rows())
            m_top = slot(count);
        else
            for (int row = rect.startRow; row < rect.endRow - count; ++row)
                std::swap(line(row), line(row + count));
        erase({rect.endRow - count, rect.endRow, 0, m_columns}, blank);
    } else {
        // Here row rows() - count becomes row 0, so the bottom rows wrap round to the top and are
        // blanked there.
        if (rect.startRow == 0 && rect.endRow == rows())
            m_top = slot(rows() - count);
        else
            for (int row = rect.endRow - 1; row >= rect.startRow + count; --row)
                std::swap(line(row), line(row - count));
        erase({rect.startRow, rect.startRow + count, 0, m_columns}, blank);
    }
}

void ScreenBuffer::moveCells(const CellRect &dest, const CellRect &src)
{
    // Only the smaller of the two sizes is copied, in each direction.
    const int height = std::min(dest.endRow - dest.startRow, src.endRow - src.startRow);
    const int width = std::min(dest.endColumn - dest.startColumn, src.endColumn - src.startColumn);
    if (height <= 0 || width <= 0)
        return;
    // Copy in the order that never reads a cell already overwritten.
    const bool upward = dest.startRow <= src.startRow;
    for (int i = 0; i < height; ++i) {
        // When dest is at or above src, rows go top down, otherwise bottom up, so each source row
        // is read before it is overwritten.
        const int offset = upward ? i : height - 1 - i;
        const TerminalLine &from = line(src.startRow + offset);
        TerminalLine &to = line(dest.startRow + offset);
        const auto begin = from.begin() + src.startColumn;
        // A move to the right within one row overlaps its own source, so the cells are copied from
        // the end.
        if (&from == &to && dest.startColumn > src.startColumn)
            std::copy_backward(begin, begin + width, to.begin() + dest.startColumn + width);
        else
            std::copy(begin, begin + width, to.begin() + dest.startColumn);
    }
}

} // namespace corvane::term
