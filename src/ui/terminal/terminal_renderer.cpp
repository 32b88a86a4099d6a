/*
 * Paints a terminal model onto a grid of whole-pixel columns. The constructor builds four font
 * variants and measures the cell width, cell height and baseline from the regular one. paint()
 * fills the exposed area with the page colour, then draws each row's backgrounds, then each row's
 * text, then the selection, then the cursor. Style turns a cell into colours and a font index.
 * sameLook lets the row loops skip that work when neighbouring cells match. fontHas remembers in a
 * mutable cache which characters the regular font covers, so const painting still memoizes.
 */
#include "ui/terminal/terminal_renderer.h"

#include "term/terminal_model.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane::ui {

using term::TerminalCell;

// How one cell looks once reverse video and the theme are applied.
struct TerminalRenderer::Style
{
    QColor foreground;
    QColor background;
    // Index into m_fonts: bit 0 is bold and bit 1 is italic, matching the constructor's loop, so a
    // bold italic cell gets 3.
    int font = 0;
    TerminalCell::Underline underline = TerminalCell::Underline::None;
    bool strike = false;

    static Style of(const TerminalCell &cell, const TerminalRenderer::Frame &frame)
    {
        Style style;
        style.foreground = frame.theme.color(cell.foreground, true);
        style.background = frame.theme.color(cell.background, false);
        // This acts as an exclusive or: a reversed cell on a reverse-video screen is drawn with
        // its normal colours, and the swap happens only when exactly one of the two is set.
        if (cell.has(TerminalCell::Reverse) != frame.model.isReverseVideo())
            std::swap(style.foreground, style.background);
        style.font
            = (cell.has(TerminalCell::Bold) ? 1 : 0) + (cell.has(TerminalCell::Italic) ? 2 : 0);
        style.underline = cell.underline;
        style.strike = cell.has(TerminalCell::Strike);
        return style;
    }

    // Whether two cells are drawn in the same colours and font, without working either out.
    static bool sameLook(const TerminalCell &a, const TerminalCell &b)
    {
        // Equal raw fields always give an equal Style, so callers can reuse the last Style. The
        // character itself is not compared.
        return a.foreground == b.foreground && a.background == b.background
               && a.attributes == b.attributes && a.underline == b.underline;
    }

    // Background is left out because paintBackgrounds draws it separately, so cells with different
    // backgrounds can still share one text run.
    bool drawsLike(const Style &other) const
    {
        return foreground == other.foreground && font == other.font && underline == other.underline
               && strike == other.strike;
    }
};

TerminalRenderer::TerminalRenderer(const QFont &font, qreal lineHeight)
{
    // i counts from 0 to 3, and its two bits pick the weight and the slant.
    for (int i = 0; i < 4; ++i) {
        QFont variant = font;
        variant.setKerning(false);
        variant.setFixedPitch(true);
        // No shaping: a terminal shows "->" as the two characters typed, not as a ligature,
        // and skipping the shaper makes every row cheaper to draw.
        variant.setStyleStrategy(QFont::PreferNoShaping);
        variant.setWeight(i & 1 ? QFont::Bold : QFont::Normal);
        variant.setItalic(i & 2);
        m_fonts[size_t(i)] = variant;
    }
    const QFontMetricsF metrics(m_fonts[0]);
    // Measured over a long run: that is the advance text runs are laid out with.
    constexpr int sample = 100;
    // For example, if 100 M's measure 840 pixels, each cell is 8.4 pixels wide.
    m_cellWidth = metrics.horizontalAdvance(QString(sample, QLatin1Char('M'))) / sample;
    // A font sized in points reports no pixel size, so the metrics' height stands in.
    const qreal pixelSize = font.pixelSize() > 0 ? font.pixelSize() : metrics.height();
    // The line height is the font size times the factor, as in the rest of the program's text;
    // JetBrains Mono's own ascent and descent are a little taller, which only lets descenders
    // reach into the next row's top.
    m_cellHeight = std::max(1, int(std::lround(pixelSize * lineHeight)));
    const qreal textHeight = metrics.ascent() + metrics.descent();
    // Centres ascent plus descent in the cell: with a height of 17, an ascent of 13 and a descent
    // of 4, the baseline is (17 − 17) / 2 + 13 = 13.
    m_baseline = int(std::lround((m_cellHeight - textHeight) / 2 + metrics.ascent()));
}

void TerminalRenderer::paint(QPainter &painter, const Frame &frame, const QRect &exposed) const
{
    const int rows = frame.model.rows();
    const int firstRow = std::clamp(exposed.top() / m_cellHeight, 0, rows);
    const int lastRow = std::clamp(exposed.bottom() / m_cellHeight, 0, rows - 1);
    // Filling with the page colour here lets paintBackgrounds skip every span that matches it.
    painter.fillRect(
        exposed, frame.model.isReverseVideo() ? frame.theme.foreground : frame.theme.background);
    // All backgrounds go down before any text, so a descender reaching into the next row is not
    // painted over by that row's background.
    for (int row = firstRow; row <= lastRow; ++row)
        paintBackgrounds(painter, frame, row);
    for (int row = firstRow; row <= lastRow; ++row)
        paintText(painter, frame, row);
    // The selection and the cursor go last, over the text.
    paintSelection(painter, frame, firstRow, lastRow);
    paintCursor(painter, frame);
}

void TerminalRenderer::paintBackgrounds(QPainter &painter, const Frame &frame, int viewRow) const
{
    // Subtracting the scroll offset maps a view row to a model line, so the top rows have negative
    // indices when the view is scrolled back.
    const term::TerminalLine &line = frame.model.line(viewRow - frame.scrollOffset);
    // Cells beyond the model's column count are never drawn.
    const int count = std::min(int(line.size()), frame.model.columns());
    const QColor page
        = frame.model.isReverseVideo() ? frame.theme.foreground : frame.theme.background;
    const int y = viewRow * m_cellHeight;
    int column = 0;
    while (column < count) {
        const TerminalCell &first = line[size_t(column)];
        const QColor background = Style::of(first, frame).background;
        // Widens the span while cells match cheaply by look or resolve to the same background. For
        // example, columns 0 to 4 sharing a background give one rectangle from columnX(0) to
        // columnX(5).
        int end = column + 1;
        while (end < count
               && (Style::sameLook(line[size_t(end)], first)
                   || Style::of(line[size_t(end)], frame).background == background))
            ++end;
        if (background != page)
            painter.fillRect(
                columnX(column), y, columnX(end) - columnX(column), m_cellHeight, background);
        column = end;
    }
}

void TerminalRenderer::paintText(QPainter &painter, const Frame &frame, int viewRow) const
{
    const term::TerminalLine &line = frame.model.line(viewRow - frame.scrollOffset);
    const int count = std::min(int(line.size()), frame.model.columns());
    const int y = viewRow * m_cellHeight;
    QString run;
    run.reserve(count);
    Style runStyle;
    int runStart = 0;
    // Colours are worked out again only where a cell's attributes differ from the last one's.
    const TerminalCell *styled = nullptr;
    Style style;
    const auto flush = [&] {
        if (!run.isEmpty())
            drawRun(painter, runStyle, runStart, y, run);
        run.clear();
    };
    for (int column = 0; column < count; ++column) {
        const TerminalCell &cell = line[size_t(column)];
        // Cells reporting width zero draw nothing of their own.
        if (cell.width() == 0)
            continue;
        // An empty cell is treated as a space, so it still reaches drawRun for its underline or
        // strike.
        const char32_t character = cell.character ? cell.character : U' ';
        if (!styled || !Style::sameLook(cell, *styled)) {
            style = Style::of(cell, frame);
            styled = &cell;
        }
        // Only single-width characters without a mark that the regular font has may join a run.
        // Anything else is drawn alone at its own column.
        const bool inRun = cell.width() == 1 && cell.mark == 0 && fontHas(character);
        // A run ends when the next cell cannot join it or would be drawn differently.
        if (!run.isEmpty() && (!inRun || !style.drawsLike(runStyle)))
            flush();
        if (!inRun) {
            const char32_t chars[] = {character, cell.mark};
            // A non-zero mark is appended as a second code point after the character.
            drawRun(painter, style, column, y, QString::fromUcs4(chars, cell.mark ? 2 : 1));
            continue;
        }
        if (run.isEmpty()) {
            runStyle = style;
            runStart = column;
        }
        run += QChar(char16_t(character)); // fontHas() only takes the Basic Multilingual Plane
    }
    // Draws the run still open at the end of the row.
    flush();
}

void TerminalRenderer::drawRun(
    QPainter &painter, const Style &style, int column, int y, const QString &text) const
{
    // All-space text only needs its underline or strike, so glyph drawing is skipped; without
    // decorations nothing is drawn at all.
    const bool blank
        = std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
    if (blank && style.underline == TerminalCell::Underline::None && !style.strike)
        return;
    painter.setPen(style.foreground);
    if (!blank) {
        painter.setFont(m_fonts[size_t(style.font)]);
        painter.drawText(QPointF(columnX(column), y + m_baseline), text);
    }
    // For example, 5 characters at 8.4 pixels make a decoration 42 pixels wide.
    const int width = int(std::lround(text.size() * m_cellWidth));
    if (style.underline != TerminalCell::Underline::None)
        painter.drawLine(
            columnX(column), y + m_baseline + 2, columnX(column) + width - 1, y + m_baseline + 2);
    if (style.underline == TerminalCell::Underline::Double)
        painter.drawLine(
            columnX(column), y + m_baseline + 4, columnX(column) + width - 1, y + m_baseline + 4);
    if (style.strike)
        painter.drawLine(columnX(column),
                         y + m_cellHeight / 2,
                         columnX(column) + width - 1,
                         y + m_cellHeight / 2);
}

void TerminalRenderer::paintSelection(QPainter &painter,
                                      const Frame &frame,
                                      int firstRow,
                                      int lastRow) const
{
    if (!frame.selection)
        return;
    const auto [from, to] = *frame.selection;
    // Model rows are converted to view rows by adding the scroll offset, and the range is
    // intersected with the rows being painted.
    for (int row = std::max(firstRow, from.row + frame.scrollOffset);
         row <= std::min(lastRow, to.row + frame.scrollOffset);
         ++row) {
        const int modelRow = row - frame.scrollOffset;
        // Middle rows are filled across the whole width. For example, a selection from row 2
        // column 5 to row 4 column 3 covers column 5 to the end on row 2, the whole of row 3, and
        // columnX(0) to columnX(4) on row 4, because the end column is inclusive.
        const int start = modelRow == from.row ? from.column : 0;
        const int end = modelRow == to.row ? to.column + 1 : frame.model.columns();
        painter.fillRect(columnX(start),
                         row * m_cellHeight,
                         columnX(end) - columnX(start),
                         m_cellHeight,
                         frame.theme.selection);
    }
}

void TerminalRenderer::paintCursor(QPainter &painter, const Frame &frame) const
{
    const term::TerminalModel &model = frame.model;
    const term::TerminalPosition cursor = model.cursor();
    const int viewRow = cursor.row + frame.scrollOffset;
    // The cursor is not drawn when it is hidden or when scrolling back has pushed its row below
    // the last visible one.
    if (!model.isCursorVisible() || viewRow >= model.rows())
        return;
    const TerminalCell cell = model.cell(cursor.row, cursor.column);
    // On a double-width character the cursor box covers both columns.
    const int span = cell.width() == 2 ? 2 : 1;
    const QRect box(columnX(cursor.column),
                    viewRow * m_cellHeight,
                    columnX(cursor.column + span) - columnX(cursor.column),
                    m_cellHeight);
    if (!frame.focused) {
        painter.setPen(frame.theme.cursor);
        painter.setBrush(Qt::NoBrush);
        // Without focus the cursor is an outline, shrunk by one pixel so the pen stays inside the
        // box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        return;
    }
    // With focus the cursor is a filled block, and its character is drawn again in the page
    // background colour on top of it, without decorations.
    painter.fillRect(box, frame.theme.cursor);
    if (cell.character && cell.character != U' ') {
        Style style = Style::of(cell, frame);
        style.foreground = frame.theme.background;
        style.underline = TerminalCell::Underline::None;
        style.strike = false;
        const char32_t chars[] = {cell.character, cell.mark};
        drawRun(painter,
                style,
                cursor.column,
                viewRow * m_cellHeight,
                QString::fromUcs4(chars, cell.mark ? 2 : 1));
    }
}

bool TerminalRenderer::fontHas(char32_t character) const
{
    // Characters below 0x7f skip the lookup. Characters outside the Basic Multilingual Plane
    // return false, because a run holds one UTF-16 unit per cell.
    if (character < 0x7f)
        return true;
    if (character > 0xffff)
        return false;
    const auto cached = m_fontHas.constFind(character);
    if (cached != m_fontHas.cend())
        return *cached;
    // Each distinct character is looked up in the font only once and is cached afterwards.
    const bool has = QFontMetricsF(m_fonts[0]).inFontUcs4(character);
    m_fontHas.insert(character, has);
    return has;
}

} // namespace corvane::ui
