/*
 * Implements the SQL text field, which mirrors the query editor's text in both directions and
 * routes completion keys to it. Edits in the field reach the editor through textChanged, and
 * changes made in the editor replace the field's text through queryTextChanged. m_syncing stops
 * the two handlers from feeding each other. A left Control press or a typed dot opens suggestions.
 * While the popup is open, the arrows, Enter, Tab and Escape drive it instead of editing the text.
 */
#include "ui/database/query_text_edit.h"

#include "core/database/query_editor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

namespace corvane::ui {

namespace {

// X11 reports the right Control key with this scan code; only the left one completes.
constexpr quint32 rightControlScanCode = 105;

// Asks for Consolas as a monospace face. When the font actually matched is not fixed-pitch, it
// falls back to the system fixed font. The pixel size is set after the choice, so both paths get
// fontPixels.
QFont editorFont()
{
    QFont font(QStringLiteral("Consolas"));
    font.setStyleHint(QFont::Monospace);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(QueryTextEdit::fontPixels);
    return font;
}

} // namespace

QueryTextEdit::QueryTextEdit(core::QueryEditor &editor, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("queryField"));
    setAccessibleName(tr("SQL query"));
    setFont(editorFont());
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stays in the field so keyPressEvent can use it to accept a suggestion, or pass it on for
    // normal editing.
    setTabChangesFocus(false);
    document()->setDocumentMargin(innerMargin);
    setPlaceholderText(tr("Write SQL here; Ctrl completes, a dot lists columns"));
    setPlainText(editor.queryText());
    // While this handler pushes the text, m_syncing makes the editor's queryTextChanged echo
    // return without writing back into the field.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        m_syncing = true;
        m_editor.setQueryText(toPlainText());
        m_syncing = false;
    });
    connect(&editor, &core::QueryEditor::queryTextChanged, this, [this](const QString &text) {
        // Returns early when the change came from this field or the text is already equal, so
        // typing never resets the caret. Any other change replaces the text and puts the caret at
        // the end.
        if (m_syncing || text == toPlainText())
            return;
        m_syncing = true;
        setPlainText(text);
        moveCursor(QTextCursor::End);
        m_syncing = false;
    });
}

int QueryTextEdit::lineHeight() const
{
    // The line spacing of the field's current font.
    return fontMetrics().lineSpacing();
}

QList<int> QueryTextEdit::lineTops() const
{
    // The editor places only the blocks on screen; the others are stacked from the first
    // visible one by their heights, above it and below it.
    const QTextBlock first = firstVisibleBlock();
    // The top of the first visible block in viewport coordinates, which every other line is placed
    // relative to.
    const qreal firstTop = blockBoundingGeometry(first).translated(contentOffset()).top();
    QList<qreal> stacked;
    qreal y = 0;
    qreal firstY = 0;
    // Sums the block heights from the document start and records where the first visible block
    // sits in that stack.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block == first)
            firstY = y;
        stacked.append(y);
        y += blockBoundingRect(block).height();
    }
    QList<int> tops;
    tops.reserve(stacked.size());
    for (const qreal top : std::as_const(stacked))
        tops.append(qRound(top - firstY + firstTop));
    return tops;
}

QPoint QueryTextEdit::popupPosition() const
{
    // Maps popupOffset from the field's top-left corner into the window's coordinates.
    return mapTo(window(), popupOffset);
}

void QueryTextEdit::applySuggestion()
{
    // The editor returns the caret position after applying the suggestion, or nothing when nothing
    // was applied.
    const auto caret = m_editor.applySelectedSuggestion(textCursor().position());
    if (!caret)
        return;
    QTextCursor cursor = textCursor();
    // Clamped to the text length so setPosition is never given a position past the end.
    cursor.setPosition(std::min(*caret, int(toPlainText().size())));
    setTextCursor(cursor);
}

void QueryTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Read once, so every branch acts on the popup state at the moment the key arrived.
    const bool open = m_editor.showSuggestions();
    switch (event->key()) {
    case Qt::Key_Control:
        // Any Control key whose scan code is not the right one starts completion and is consumed,
        // while the right Control goes on to normal handling.
        if (event->nativeScanCode() != rightControlScanCode) {
            m_editor.completeWord(textCursor().position(), popupPosition());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Period: {
        // The dot is inserted here rather than by the base class, so it is already in the text
        // when the deferred lookup runs.
        insertPlainText(QStringLiteral("."));
        // The columns are looked up once the dot is part of the text the editor holds.
        QPointer<QueryTextEdit> self(this);
        // The QPointer lets the queued call do nothing if the field was deleted before the
        // zero-delay timer fired.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_editor.completeAfterDot(self->textCursor().position(),
                                                self->popupPosition());
        });
        event->accept();
        return;
    }
    case Qt::Key_Down:
        if (open) {
            // While the popup is open, the arrow keys move its selection and never reach the text,
            // so the caret stays put.
            m_editor.nextSuggestion();
            return;
        }
        break;
    case Qt::Key_Up:
        if (open) {
            m_editor.previousSuggestion();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (open) {
            // Enter, Return and Tab accept the selection instead of inserting a line break or a
            // tab.
            applySuggestion();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (open) {
            m_editor.hideSuggestions();
            return;
        }
        break;
    default:
        break;
    }
    // Every key not consumed above gets normal editing.
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace corvane::ui
