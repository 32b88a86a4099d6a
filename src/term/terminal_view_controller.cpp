/*
 * Tracks a terminal text selection as two cell positions held in absolute lines. The model's
 * linesAbove() is added when positions come in and subtracted again when range() reports them.
 * startSelection sets both ends and the unit, and extendSelection moves only the extent. range()
 * orders the two ends, clips them to the scroll-back and the screen, and then widens them by the
 * unit. selectedText passes that range to the model. Every method except range and selectedText
 * emits selectionChanged when the state changes.
 */
#include "term/terminal_view_controller.h"

#include "term/terminal_model.h"

namespace corvane::term {

namespace {

// NUL, space, tab and the listed characters end a word; anything else, such as '/', ':', '.' or
// '@', is part of it.
bool isWordCharacter(char32_t c)
{
    // Paths, URLs and addresses count as one word; brackets, quotes and separators end it.
    static const std::u32string_view breaks = U"()[]{}<>'\"`,;|";
    return c != 0 && c != U' ' && c != U'\t' && breaks.find(c) == std::u32string_view::npos;
}

// If the start cell is not a word character, the position comes back unchanged, so a double click
// on a space selects only that cell. Otherwise the walk goes left and stops at column 0 at the
// latest.
TerminalPosition wordStart(const TerminalModel &model, TerminalPosition at)
{
    if (!isWordCharacter(model.cell(at.row, at.column).character))
        return at;
    while (at.column > 0) {
        const TerminalCell left = model.cell(at.row, at.column - 1);
        // A cell of width 0 never ends the word, so the walk passes over it whatever character it
        // holds.
        if (left.width() != 0 && !isWordCharacter(left.character))
            break;
        --at.column;
    }
    return at;
}

// Mirrors wordStart, stopping at the last column, columns() - 1.
TerminalPosition wordEnd(const TerminalModel &model, TerminalPosition at)
{
    if (!isWordCharacter(model.cell(at.row, at.column).character))
        return at;
    while (at.column + 1 < model.columns()) {
        const TerminalCell right = model.cell(at.row, at.column + 1);
        if (right.width() != 0 && !isWordCharacter(right.character))
            break;
        ++at.column;
    }
    return at;
}

} // namespace

TerminalViewController::TerminalViewController(QObject *parent)
    : QObject(parent)
{}

void TerminalViewController::startSelection(const TerminalModel &model,
                                            TerminalPosition at,
                                            Unit unit)
{
    // The position becomes an absolute line, e.g. model row 3 with 120 lines above gives row 123.
    at.row += int(model.linesAbove());
    m_anchor = at;
    m_extent = at;
    m_unit = unit;
    m_active = true;
    Q_EMIT selectionChanged();
}

void TerminalViewController::extendSelection(const TerminalModel &model, TerminalPosition to)
{
    if (!m_active)
        return;
    to.row += int(model.linesAbove());
    // Moving within the same cell emits nothing, so a drag does not signal on every mouse move.
    if (to == m_extent)
        return;
    m_extent = to;
    Q_EMIT selectionChanged();
}

void TerminalViewController::selectAll(const TerminalModel &model)
{
    const int above = int(model.linesAbove());
    // The oldest scroll-back line is model row -historySize(). For example, a history of 500 with
    // 120 lines above gives absolute row -380.
    m_anchor = {-model.historySize() + above, 0};
    m_extent = {model.rows() - 1 + above, model.columns() - 1};
    // The unit is reset so that range() does not widen these ends by word or line.
    m_unit = Unit::Character;
    m_active = true;
    Q_EMIT selectionChanged();
}

void TerminalViewController::clearSelection()
{
    if (!m_active)
        return;
    m_active = false;
    Q_EMIT selectionChanged();
}

std::optional<TerminalViewController::Range>
TerminalViewController::range(const TerminalModel &model) const
{
    if (!m_active)
        return std::nullopt;
    const int above = int(model.linesAbove());
    // operator< compares row first, then column, so a backward drag gives the same range as a
    // forward one.
    TerminalPosition first = std::min(m_anchor, m_extent);
    TerminalPosition last = std::max(m_anchor, m_extent);
    // Back in model rows, using the current linesAbove(): if more output has scrolled in since,
    // these rows are now lower numbers.
    first.row -= above;
    last.row -= above;
    const int oldest = -model.historySize();
    // The selection lies wholly above the oldest kept line or wholly below the screen, so nothing
    // is left to show.
    if (last.row < oldest || first.row >= model.rows())
        return std::nullopt;
    // A partly scrolled-out start is clipped to the beginning of the oldest line, e.g. row -510
    // with history 500 becomes {-500, 0}.
    if (first.row < oldest)
        first = {oldest, 0};
    if (last.row >= model.rows())
        last = {model.rows() - 1, model.columns() - 1};
    switch (m_unit) {
    case Unit::Character:
        break;
    case Unit::Word:
        // Words are widened from the clipped ends, not from the stored ones.
        first = wordStart(model, first);
        last = wordEnd(model, last);
        break;
    case Unit::Line:
        first.column = 0;
        last.column = model.columns() - 1;
        break;
    }
    return Range{first, last};
}

QString TerminalViewController::selectedText(const TerminalModel &model) const
{
    const auto selected = range(model);
    return selected ? model.text(selected->first, selected->second) : QString();
}

} // namespace corvane::term
