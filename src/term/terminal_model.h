#pragma once

#include "term/terminal_cell.h"
#include "term/terminal_emulator.h"
#include "term/terminal_position.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

namespace corvane::term {

// The terminal as the rest of the program sees it: bytes from the remote program go in, cells,
// the cursor and the scroll-back come out, and key presses come back as the bytes to send.
//
// Output may arrive far faster than it can be shown. enqueue() only queues it; the queue is
// interpreted on later turns of the event loop, a bounded slice at a time, so that the window
// keeps painting and taking key presses (Ctrl+C above all) however much is still pending.
class TerminalModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalModel)

public:
    static constexpr int defaultColumns = 132;
    static constexpr int defaultRows = 43;
    static constexpr int defaultScrollbackLines = 10000;

    using MouseMode = TerminalEmulator::MouseMode;

    explicit TerminalModel(int columns = defaultColumns,
                           int rows = defaultRows,
                           int scrollbackLines = defaultScrollbackLines,
                           QObject *parent = nullptr);
    ~TerminalModel() override;

    // Interprets the bytes at once, or queues them behind output that is still queued, so that
    // everything appears in the order it was written. UTF-8 is decoded as a stream: a character
    // split between two writes comes out whole.
    void write(QByteArrayView bytes);
    void writeText(const QString &text);
    // Queues output for interpretation on the next turns of the event loop, in order.
    void enqueue(QByteArray chunk);
    // Interprets everything queued now.
    void flush();
    qint64 queuedBytes() const { return m_queuedBytes; }

    int columns() const { return m_emulator->columns(); }
    int rows() const { return m_emulator->rows(); }
    // Changes the size in characters; the pixel size is passed on to whoever listens.
    void resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);

    const TerminalLine &line(int row) const { return m_emulator->line(row); }
    // A cell anywhere on the screen or in the scroll-back; a blank cell outside them.
    TerminalCell cell(int row, int column) const;
    // The characters of a line without trailing blanks.
    QString lineText(int row) const;
    // The text from one position to another (both included), one line per row. A row filled
    // up to its last column is taken as wrapped and joined to the next without a line break.
    QString text(TerminalPosition from, TerminalPosition to) const;

    int historySize() const { return m_emulator->historySize(); }
    int historyCapacity() const { return m_emulator->historyCapacity(); }
    qint64 linesAbove() const { return m_emulator->linesAbove(); }

    TerminalPosition cursor() const { return m_emulator->cursor(); }
    bool isCursorVisible() const { return m_emulator->isCursorVisible(); }
    bool isAltScreen() const { return m_emulator->isAltScreen(); }
    bool isReverseVideo() const { return m_emulator->isReverseVideo(); }
    MouseMode mouseMode() const { return m_emulator->mouseMode(); }
    QString title() const { return m_emulator->title(); }

    // Empties the alternate screen, whether it is showing or not.
    void clearAltScreen();

    // A key press; returns whether it produced anything to send.
    bool sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text = {});
    // Text as typed or committed by an input method.
    void sendText(const QString &text);
    // Pasted text, wrapped in bracketed-paste markers when the program asked for them.
    void paste(const QString &text);
    // Mouse reports for programs that asked for them; buttons 1-3, 4 and 5 for the wheel.
    void sendMouseMove(TerminalPosition at, Qt::KeyboardModifiers modifiers);
    void
    sendMouseButton(int button, bool pressed, TerminalPosition at, Qt::KeyboardModifiers modifiers);
    void setFocused(bool focused);

Q_SIGNALS:
    // Bytes for the remote program: key presses, pastes and answers to its queries.
    void input(QByteArray bytes);
    // The size in characters changed (the resize hook).
    void sizeChanged(int columns, int rows, int pixelWidth, int pixelHeight);
    // Cells, cursor or modes changed; emitted at most once per write or slice of queued output.
    void contentChanged();
    // Queued output was interpreted; stillQueued bytes wait. Lets a source that was asked to
    // hold back start sending again.
    void queueShrunk(qint64 stillQueued);
    void altScreenChanged(bool active);
    void titleChanged(const QString &title);
    void bell();

private:
    void interpretQueued();
    void interpret(const char *bytes, qsizetype length);
    void notifyIfChanged();

    std::unique_ptr<TerminalEmulator> m_emulator;
    std::deque<QByteArray> m_queue;
    qsizetype m_queueOffset = 0; // bytes of the front chunk already interpreted
    qint64 m_queuedBytes = 0;
    QTimer m_queueTimer;
};

} // namespace corvane::term
