/*
 * Packs a row of terminal cells into one contiguous byte record and reads it back, either whole or
 * one cell at a time. A caller first calls measure to learn the run count, the mark count and
 * whether any cell needs the wide form, then finds Layout::bytes() bytes and passes the same cells
 * and layout to pack. pack recounts the runs with the same test measure used, so both must see
 * identical cells. A PackedLine then holds only a pointer: every offset it reads is computed from
 * the header's counts.
 */
#include "term/packed_line.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace corvane::term {

namespace {

// The packed bytes: this header, the runs, then the characters (and in the wide form a byte of
// flags for each and the marks, in the order of their cells).
struct Header
{
    quint16 length;
    quint16 runs; // none when every cell has the default look
    quint16 marks;
    // Nonzero when characters take four bytes each, followed by a flags byte per cell and the
    // marks; pack writes it as !layout.narrow.
    quint8 wide;
};

// The look of the cells from start up to the next run's start.
struct Run
{
    // Column where this look begins; runs are stored in increasing start order, the first starting
    // at 0.
    quint16 start;
    quint8 attributes;
    TerminalCell::Underline underline;
    TerminalColor foreground;
    TerminalColor background;
};

// The low two bits of a wide-form flags byte hold the Span value (0 to 2); bit 2 says a mark for
// this cell follows in the mark array.
constexpr quint8 spanBits = 0x03;
constexpr quint8 markBit = 0x04;

// The bytes are not aligned for any of these.
template<typename T>
T load(const std::byte *at)
{
    T value;
    std::memcpy(static_cast<void *>(&value), at, sizeof(T));
    return value;
}

template<typename T>
void store(std::byte *at, const T &value)
{
    std::memcpy(at, static_cast<const void *>(&value), sizeof(T));
}

// The look of a cell (colours, attributes, underline) as two numbers, to compare it with a
// neighbour's in two instructions: packing runs through every cell that scrolls away.
struct Look
{
    quint64 colors;
    quint16 rest;

    friend bool operator==(const Look &, const Look &) = default;
};

// lookOf reads foreground and background as one eight-byte span and attributes with underline as
// one two-byte span; these checks stop the build if the fields of TerminalCell stop lying next to
// each other.
static_assert(offsetof(TerminalCell, background) == offsetof(TerminalCell, foreground) + 4
              && offsetof(TerminalCell, underline) == offsetof(TerminalCell, attributes) + 1);

[[gnu::always_inline]] inline Look lookOf(const TerminalCell &cell)
{
    Look look;
    std::memcpy(&look.colors, &cell.foreground, sizeof(look.colors));
    std::memcpy(&look.rest, &cell.attributes, sizeof(look.rest));
    return look;
}

// Zero for a cell whose character fits a byte, with no mark and no wide span.
[[gnu::always_inline]] inline quint32 wideBits(const TerminalCell &cell)
{
    // For example, 'é' (0xE9) gives 0, while U+2014 shifted by 8 is nonzero and puts every
    // character of the line into four bytes.
    return quint32(cell.character >> 8) | quint32(cell.mark) | quint32(cell.span);
}

Run runOf(const TerminalCell &cell, int start)
{
    return {quint16(start), cell.attributes, cell.underline, cell.foreground, cell.background};
}

void applyRun(TerminalCell &cell, const Run &run)
{
    cell.attributes = run.attributes;
    cell.underline = run.underline;
    cell.foreground = run.foreground;
    cell.background = run.background;
}

} // namespace

size_t PackedLine::Layout::bytes() const
{
    // A narrow line takes one byte a cell; a wide one takes five a cell (character and flags) plus
    // four a mark. For example, 10 cells with 2 marks take 10 * 5 + 2 * 4 = 58 bytes after the
    // runs.
    const size_t characters = narrow ? size_t(length) : size_t(length) * 5 + size_t(marks) * 4;
    return sizeof(Header) + size_t(runs) * sizeof(Run) + characters;
}

PackedLine::Layout PackedLine::measure(const TerminalCell *cells, int length)
{
    Layout layout;
    // Columns past maxLength are neither measured nor packed, so the length always fits the
    // header's 16 bits.
    layout.length = std::clamp(length, 0, maxLength);
    if (layout.length == 0)
        return layout;
    // The first run is counted here. The loop's first step compares cells[0] with itself and adds
    // nothing, and each later change of look adds one: red, red, default gives 2.
    int runs = 1;
    int marks = 0;
    quint32 wide = 0;
    Look previous = lookOf(cells[0]);
    for (int i = 0; i < layout.length; ++i) {
        const Look look = lookOf(cells[i]);
        runs += look != previous;
        previous = look;
        wide |= wideBits(cells[i]);
        marks += cells[i].mark != 0;
    }
    // A single run with the default look is not stored, since unpack and cell start from default
    // cells anyway. An empty line has already returned with no runs and narrow set, so it needs
    // only the header.
    layout.runs = runs == 1 && lookOf(cells[0]) == lookOf(TerminalCell{}) ? 0 : runs;
    layout.marks = marks;
    layout.narrow = wide == 0;
    return layout;
}

PackedLine PackedLine::pack(const TerminalCell *cells, const Layout &layout, std::byte *into)
{
    const int length = layout.length;
    std::byte *at = into;
    store(
        at,
        Header{
            quint16(length), quint16(layout.runs), quint16(layout.marks), quint8(!layout.narrow)});
    at += sizeof(Header);
    // Uses the same change test as measure, so exactly layout.runs runs are written.
    if (layout.runs > 0) {
        store(at, runOf(cells[0], 0));
        at += sizeof(Run);
        for (int i = 1; i < length; ++i) {
            if (lookOf(cells[i]) != lookOf(cells[i - 1])) {
                store(at, runOf(cells[i], i));
                at += sizeof(Run);
            }
        }
    }
    if (layout.narrow) {
        for (int i = 0; i < length; ++i)
            at[i] = std::byte(cells[i].character);
        return PackedLine(into);
    }
    // Wide form order: four bytes for each character, then one flags byte per cell, then four
    // bytes for each marked cell in column order.
    std::byte *flags = at + size_t(length) * 4;
    std::byte *markAt = flags + length;
    for (int i = 0; i < length; ++i) {
        const TerminalCell &cell = cells[i];
        store(at + size_t(i) * 4, quint32(cell.character));
        flags[i] = std::byte(quint8(cell.span) | (cell.mark ? markBit : 0));
        if (cell.mark) {
            store(markAt, quint32(cell.mark));
            markAt += 4;
        }
    }
    return PackedLine(into);
}

int PackedLine::size() const
{
    return load<Header>(m_data).length;
}

size_t PackedLine::bytes() const
{
    const auto header = load<Header>(m_data);
    // The size is recomputed from the header alone, which lets Scrollback copy a packed line
    // without knowing its layout.
    return Layout{header.length, header.runs, header.marks, !header.wide}.bytes();
}

TerminalLine PackedLine::unpack() const
{
    const auto header = load<Header>(m_data);
    const int length = header.length;
    TerminalLine cells(static_cast<size_t>(length));
    const std::byte *at = m_data + sizeof(Header);
    // Each run covers columns up to the next run's start, and the last one up to the line's end;
    // with no runs the cells keep their default look.
    for (int r = 0; r < header.runs; ++r) {
        const auto run = load<Run>(at + size_t(r) * sizeof(Run));
        const int end
            = r + 1 < header.runs ? load<Run>(at + size_t(r + 1) * sizeof(Run)).start : length;
        for (int i = run.start; i < end; ++i)
            applyRun(cells[size_t(i)], run);
    }
    at += size_t(header.runs) * sizeof(Run);
    if (!header.wide) {
        for (int i = 0; i < length; ++i)
            cells[size_t(i)].character = char32_t(quint8(at[i]));
        return cells;
    }
    const std::byte *flags = at + size_t(length) * 4;
    const std::byte *markAt = flags + length;
    for (int i = 0; i < length; ++i) {
        TerminalCell &cell = cells[size_t(i)];
        cell.character = load<quint32>(at + size_t(i) * 4);
        const auto flag = quint8(flags[i]);
        cell.span = TerminalCell::Span(flag & spanBits);
        if (flag & markBit) {
            cell.mark = load<quint32>(markAt);
            markAt += 4;
        }
    }
    return cells;
}

TerminalCell PackedLine::cell(int column) const
{
    TerminalCell cell;
    if (column < 0 || column >= size())
        return cell;
    const auto header = load<Header>(m_data);
    const std::byte *at = m_data + sizeof(Header);
    // Runs are in increasing start order, so the last one starting at or before column gives the
    // cell its look.
    for (int r = 0; r < header.runs; ++r) {
        const auto run = load<Run>(at + size_t(r) * sizeof(Run));
        if (run.start > column)
            break;
        applyRun(cell, run);
    }
    at += size_t(header.runs) * sizeof(Run);
    if (!header.wide) {
        cell.character = char32_t(quint8(at[column]));
        return cell;
    }
    const std::byte *flags = at + size_t(header.length) * 4;
    cell.character = load<quint32>(at + size_t(column) * 4);
    const auto flag = quint8(flags[column]);
    cell.span = TerminalCell::Span(flag & spanBits);
    if (flag & markBit) {
        // Marks are stored only for marked cells, so a cell's mark index is the number of marked
        // cells to its left. With marks at columns 2 and 5, column 5's mark is read at flags +
        // length + 4.
        const auto marksBefore = std::count_if(
            flags, flags + column, [](std::byte other) { return quint8(other) & markBit; });
        cell.mark = load<quint32>(flags + header.length + marksBefore * 4);
    }
    return cell;
}

} // namespace corvane::term
