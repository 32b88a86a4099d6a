#include "term/scrollback.h"

#include <algorithm>

namespace corvane::term {

Scrollback::Scrollback(int capacity)
    : m_ring(size_t(std::max(capacity, 1)))
{}

void Scrollback::push(TerminalLine &line)
{
    auto end = line.end();
    while (end != line.begin() && (end - 1)->isBlank())
        --end;
    const auto length = size_t(end - line.begin());
    TerminalLine &slot = m_ring[m_next];
    slot.swap(line);
    slot.resize(length); // shrinking keeps the capacity: no allocation
    m_next = (m_next + 1) % m_ring.size();
    m_size = std::min(m_size + 1, capacity());
}

void Scrollback::moveInto(Scrollback &other)
{
    for (int age = m_size - 1; age >= 0; --age)
        other.push(m_ring[slot(age)]);
    m_size = 0;
}

TerminalLine Scrollback::pop()
{
    m_next = (m_next + m_ring.size() - 1) % m_ring.size();
    --m_size;
    return std::exchange(m_ring[m_next], {});
}

const TerminalLine &Scrollback::line(int age) const
{
    return m_ring[slot(age)];
}

size_t Scrollback::slot(int age) const
{
    return (m_next + m_ring.size() - 1 - size_t(age)) % m_ring.size();
}

void Scrollback::clear()
{
    for (TerminalLine &line : m_ring)
        TerminalLine().swap(line);
    m_size = 0;
    m_next = 0;
}

} // namespace corvane::term
