#pragma once

#include "term/terminal_view_controller.h"
#include "ui/terminal/terminal_theme.h"

#include <QFont>
#include <QHash>

#include <array>
#include <optional>

class QPainter;
class QRect;

namespace corvane::term {
class TerminalModel;
}

namespace corvane::ui {

// Draws a terminal model's cells onto a monospace grid. Characters of one style that the font
// has are drawn as one run per row; others go one by one into their own cell, so that a
// fallback font with other widths cannot push the rest of the row out of its columns.
class TerminalRenderer final
{
public:
    struct Frame
    {
        const term::TerminalModel &model;
        const TerminalTheme &theme;
        int scrollOffset = 0; // lines the view is scrolled back
        std::optional<term::TerminalViewController::Range> selection;
        bool focused = false;
    };

    // The height of a row is lineHeight times the font's pixel size.
    explicit TerminalRenderer(const QFont &font, qreal lineHeight = 1.2);

    const QFont &font() const { return m_fonts[0]; }
    qreal cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    // The left edge of a column, on whole pixels so that neighbouring backgrounds meet exactly.
    int columnX(int column) const { return int(column * m_cellWidth); }

    void paint(QPainter &painter, const Frame &frame, const QRect &exposed) const;

private:
    struct Style;
    void paintBackgrounds(QPainter &painter, const Frame &frame, int viewRow) const;
    void paintText(QPainter &painter, const Frame &frame, int viewRow) const;
    void paintSelection(QPainter &painter, const Frame &frame, int firstRow, int lastRow) const;
    void paintCursor(QPainter &painter, const Frame &frame) const;
    void
    drawRun(QPainter &painter, const Style &style, int column, int y, const QString &text) const;
    bool fontHas(char32_t character) const;

    std::array<QFont, 4> m_fonts; // regular, bold, italic, bold italic
    qreal m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_baseline = 0;
    mutable QHash<char32_t, bool> m_fontHas;
};

} // namespace corvane::ui
