#include "term/scrollback.h"

#include <algorithm>
#include <cstring>

namespace corvane::term {

namespace {

// Some hundreds of lines of text a block: few enough allocations to cost nothing per line,
// small enough that the last, partly filled block wastes little.
constexpr size_t blockBytes = 32 * 1024;

} // namespace

Scrollback::Scrollback(int capacity)
    : m_capacity(std::max(capacity, 1))
{}

void Scrollback::push(const TerminalLine &line)
{
    auto end = line.end();
    while (end != line.begin() && (end - 1)->isBlank())
        --end;
    const PackedLine::Layout layout = PackedLine::measure(line.data(), int(end - line.begin()));
    std::byte *at = reserve(layout.bytes());
    PackedLine::pack(line.data(), layout, at);
}

std::byte *Scrollback::reserve(size_t bytes)
{
    if (size() == m_capacity)
        dropOldest();
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes) {
        // An emptied block too small for the line would hold no line, and nothing would ever
        // let it go.
        if (!m_blocks.empty() && m_blocks.back().lines == 0) {
            releaseBlock(std::move(m_blocks.back()));
            m_blocks.pop_back();
        }
        Block block;
        if (m_spare.capacity >= bytes) {
            block = std::move(m_spare);
            m_spare = {};
        } else {
            block.capacity = std::max(blockBytes, bytes);
            block.data = std::make_unique_for_overwrite<std::byte[]>(block.capacity);
        }
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    std::byte *at = block.data.get() + block.used;
    block.used += bytes;
    ++block.lines;
    m_lines.push_back(at);
    return at;
}

void Scrollback::dropOldest()
{
    m_lines.pop_front();
    Block &oldest = m_blocks.front();
    if (--oldest.lines > 0)
        return;
    if (m_blocks.size() == 1) {
        oldest.used = 0;
        return;
    }
    releaseBlock(std::move(oldest));
    m_blocks.pop_front();
}

void Scrollback::releaseBlock(Block block)
{
    block.used = 0;
    block.lines = 0;
    if (block.capacity == blockBytes)
        m_spare = std::move(block);
}

void Scrollback::moveInto(Scrollback &other)
{
    // Lines that other would drop at once need not go there first.
    const size_t skipped = m_lines.size() - std::min(m_lines.size(), size_t(other.m_capacity));
    for (auto it = m_lines.begin() + qsizetype(skipped); it != m_lines.end(); ++it) {
        const size_t bytes = PackedLine(*it).bytes();
        std::memcpy(other.reserve(bytes), *it, bytes);
    }
    clear();
}

TerminalLine Scrollback::pop()
{
    std::byte *at = m_lines.back();
    TerminalLine line = PackedLine(at).unpack();
    m_lines.pop_back();
    Block &newest = m_blocks.back();
    newest.used = size_t(at - newest.data.get());
    if (--newest.lines == 0 && m_blocks.size() > 1) {
        releaseBlock(std::move(newest));
        m_blocks.pop_back();
    }
    return line;
}

TerminalLine Scrollback::line(int age) const
{
    return packed(age).unpack();
}

TerminalCell Scrollback::cell(int age, int column) const
{
    return packed(age).cell(column);
}

void Scrollback::clear()
{
    m_lines.clear();
    while (!m_blocks.empty()) {
        releaseBlock(std::move(m_blocks.back()));
        m_blocks.pop_back();
    }
}

} // namespace corvane::term
