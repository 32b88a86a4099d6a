#pragma once

#include "term/terminal_position.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace corvane::term {

class TerminalModel;

// The selection a terminal view shows. Its ends are kept in absolute lines (a model row plus
// TerminalModel::linesAbove()), so a selection stays on its text while more output scrolls
// the screen, until that text drops out of the scroll-back.
class TerminalViewController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalViewController)

public:
    // What a drag selects: single cells, whole words (double click) or whole lines (triple).
    enum class Unit { Character, Word, Line };
    using Range = std::pair<TerminalPosition, TerminalPosition>;

    explicit TerminalViewController(QObject *parent = nullptr);

    // Positions in model rows.
    void
    startSelection(const TerminalModel &model, TerminalPosition at, Unit unit = Unit::Character);
    void extendSelection(const TerminalModel &model, TerminalPosition to);
    void selectAll(const TerminalModel &model);
    void clearSelection();
    bool hasSelection() const { return m_active; }

    // The selected cells in model rows, first and last included, expanded to whole words or
    // lines; none when nothing is selected or the text has left the scroll-back.
    std::optional<Range> range(const TerminalModel &model) const;
    QString selectedText(const TerminalModel &model) const;

Q_SIGNALS:
    void selectionChanged();

private:
    TerminalPosition m_anchor; // absolute
    TerminalPosition m_extent; // absolute
    Unit m_unit = Unit::Character;
    bool m_active = false;
};

} // namespace corvane::term
