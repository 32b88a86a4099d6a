/*
 * Paints line numbers beside a QueryTextEdit and repaints whenever the editor requests an update
 * or its scroll bar moves. numberPositions maps the editor's line tops into the gutter's
 * coordinates and extends them past the last line the editor reports. paintEvent then draws only
 * the rows that reach into view.
 */
#include "ui/database/line_number_gutter.h"

#include "ui/database/query_text_edit.h"

#include <QPainter>
#include <QScrollBar>

namespace corvane::ui {

LineNumberGutter::LineNumberGutter(QueryTextEdit &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("lineNumbers"));
    setFixedWidth(gutterWidth);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Line numbers"));
    connect(&editor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    connect(editor.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

void LineNumberGutter::setLineCount(int count)
{
    // Repaints only when the count actually changes.
    if (m_lineCount == count)
        return;
    m_lineCount = count;
    update();
}

QList<std::pair<int, int>> LineNumberGutter::numberPositions() const
{
    // Vertical offset of the editor viewport's origin within this widget, so tops measured in the
    // viewport line up with the gutter.
    const int shift = mapFromGlobal(m_editor.viewport()->mapToGlobal(QPoint(0, 0))).y();
    const QList<int> tops = m_editor.lineTops();
    QList<std::pair<int, int>> positions;
    // Numbers run to one past lineCount. A line with no top from the editor is placed one
    // lineHeight below the previous number, or at the inner margin when none came before. For
    // example, tops {4, 22}, shift 0, lineHeight 18 and a count of 2 give (1,4), (2,22), (3,40).
    for (int number = 1; number <= m_lineCount + 1; ++number) {
        const qsizetype index = number - 1;
        const int top = index < tops.size()   ? tops.at(index) + shift
                        : positions.isEmpty() ? shift + QueryTextEdit::innerMargin
                                              : positions.last().second + m_editor.lineHeight();
        positions.append({number, top});
    }
    return positions;
}

void LineNumberGutter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_editor.font());
    painter.setPen(QColor(0x85, 0x85, 0x85));
    const int lineHeight = m_editor.lineHeight();
    for (const auto &[number, top] : numberPositions()) {
        // Rows lying wholly above or below the widget are skipped.
        if (top > height() || top + lineHeight < 0)
            continue;
        painter.drawText(QRect(0, top, width() - 8, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(number));
    }
}

} // namespace corvane::ui
