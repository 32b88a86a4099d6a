#pragma once

#include "term/terminal_cell.h"

#include <vector>

namespace corvane::term {

// The lines that scrolled off the top of the normal screen, newest last, at most capacity of
// them. A ring: once full, every new line takes the place (and the memory) of the oldest, so a
// long run of output keeps the memory it uses flat.
class Scrollback final
{
public:
    explicit Scrollback(int capacity);

    int size() const { return m_size; }
    int capacity() const { return int(m_ring.size()); }

    // Keeps the line up to its last visible cell. Its cells are taken over, not copied: the
    // line is left holding the memory of the oldest line (its content unspecified), so a screen
    // row that scrolls away costs no allocation and no copy.
    void push(TerminalLine &line);
    // Hands every line over to another scroll-back, oldest first, and is empty afterwards. The
    // other's oldest lines come back in exchange as memory for later lines: nothing is copied.
    void moveInto(Scrollback &other);
    // Takes the newest line back out; the scroll-back must not be empty.
    TerminalLine pop();
    // 0 is the newest line, size() - 1 the oldest.
    const TerminalLine &line(int age) const;
    void clear();

private:
    size_t slot(int age) const;

    std::vector<TerminalLine> m_ring;
    size_t m_next = 0; // where the next line goes
    int m_size = 0;
};

} // namespace corvane::term
