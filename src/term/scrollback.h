#pragma once

#include "term/packed_line.h"
#include "term/terminal_cell.h"

#include <deque>
#include <memory>

namespace corvane::term {

// The lines that scrolled off the top of the normal screen, newest last, at most capacity of
// them; once full, every new line pushes out the oldest. Lines are kept packed (PackedLine)
// one after another in blocks of memory that go, or are used again, once the lines in them
// have gone: the memory follows what the lines show rather than how wide the screen was, and
// a steady stream of output allocates nothing per line.
class Scrollback final
{
public:
    explicit Scrollback(int capacity);

    int size() const { return int(m_lines.size()); }
    int capacity() const { return m_capacity; }

    // Keeps a copy of the line up to its last visible cell.
    void push(const TerminalLine &line);
    // Hands every line over to another scroll-back, oldest first, and is empty afterwards.
    // Only packed bytes are copied.
    void moveInto(Scrollback &other);
    // Takes the newest line back out; the scroll-back must not be empty.
    TerminalLine pop();
    // 0 is the newest line, size() - 1 the oldest.
    TerminalLine line(int age) const;
    // A cell of a line without unpacking the rest of it; a blank one past its end.
    TerminalCell cell(int age, int column) const;
    void clear();

private:
    struct Block
    {
        std::unique_ptr<std::byte[]> data;
        size_t capacity = 0;
        size_t used = 0;
        int lines = 0;
    };

    // Room for bytes more at the end of the newest block, in a new block if need be.
    std::byte *reserve(size_t bytes);
    void dropOldest();
    void releaseBlock(Block block);
    PackedLine packed(int age) const
    {
        return PackedLine(m_lines[m_lines.size() - 1 - size_t(age)]);
    }

    std::deque<Block> m_blocks;      // oldest first
    std::deque<std::byte *> m_lines; // where each line starts, oldest first
    Block m_spare;                   // the last block emptied, kept for the next one needed
    int m_capacity;
};

} // namespace corvane::term
