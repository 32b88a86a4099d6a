#pragma once

#include "term/terminal_cell.h"
#include "term/terminal_emulator.h"
#include "term/terminal_position.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::term {

// The terminal as the rest of the program sees it: bytes from the remote program go in, cells,
// the cursor and the scroll-back come out, and key presses come back as the bytes to send.
//
// Output may arrive far faster than it can be shown. enqueue() only queues it; a thread of the
// model's own interprets the queue, so that the window keeps painting and taking key presses
// (Ctrl+C above all) however much is still pending. What the rest of the program reads is a
// copy of the emulator's state taken on the model's thread when the parser has moved on, at
// most once per turn of the event loop: it never changes under a reader, and the cells of a
// screen that went by unseen are never copied.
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
    // Output queued and not yet shown by the model's readers.
    qint64 queuedBytes() const { return m_queuedBytes; }

    int columns() const { return m_columns; }
    int rows() const { return int(m_screen.size()); }
    // Changes the size in characters; the pixel size is passed on to whoever listens.
    void resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);

    // A row of the screen, or of the scroll-back above it (-1 the newest line there), as a
    // copy: the scroll-back keeps its lines packed. Empty outside both.
    TerminalLine line(int row) const;
    // A cell anywhere on the screen or in the scroll-back; a blank cell outside them.
    TerminalCell cell(int row, int column) const;
    // The characters of a line without trailing blanks.
    QString lineText(int row) const;
    // The text from one position to another (both included), one line per row. A row filled
    // up to its last column is taken as wrapped and joined to the next without a line break.
    QString text(TerminalPosition from, TerminalPosition to) const;

    int historySize() const { return m_history.size(); }
    int historyCapacity() const { return m_history.capacity(); }
    qint64 linesAbove() const { return m_linesAbove; }

    TerminalPosition cursor() const { return m_cursor; }
    bool isCursorVisible() const { return m_cursorVisible; }
    bool isAltScreen() const { return m_altScreen; }
    bool isReverseVideo() const { return m_reverseVideo; }
    MouseMode mouseMode() const { return m_mouseMode; }
    QString title() const { return m_title; }

    // The screen rows whose cells changed since the last call (the cursor's rows among them),
    // one flag a row; all of them after a change of size or screen.
    std::vector<bool> takeChangedRows();

    // Empties the alternate screen, whether it is showing or not.
    void clearAltScreen();

    // A key press; returns whether it produced anything to send.
    bool sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text = {});
    // Text as typed or committed by an input method.
    void sendText(const QString &text);
    // Pasted text, wrapped in bracketed-paste markers when the program asked for them.
    void paste(const QString &text);
    // What a paste sends of text: line breaks as CR, and no ESC, no C1 character and no other
    // C0 control than tab, so that pasted text can neither end a bracketed paste early nor
    // carry any other sequence to the program.
    static QString pasteText(const QString &text);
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
    // The view showing the terminal gained or lost the keyboard focus.
    void focusChanged(bool focused);
    void bell();

private:
    void startParser();
    void stopParser();
    void parseQueued();
    // Interprets everything queued; the emulator's lock must be held.
    void drainQueue();
    // Takes the emulator's state over for the readers and tells them what changed. Unless told
    // to wait, gives up when the parser holds the emulator, and has the parser ask again.
    void sync(bool wait = true);
    void post(std::function<void()> event);
    void wakeUp();

    // Guards the emulator and the events waiting for the next sync. Whoever holds it may
    // interpret the queue.
    std::mutex m_emulatorLock;
    std::unique_ptr<TerminalEmulator> m_emulator;
    std::vector<std::function<void()>> m_events;

    // Guards the queue; taken inside the emulator's lock, never the other way round.
    std::mutex m_queueLock;
    std::condition_variable m_queueFilled;
    std::deque<QByteArray> m_queue;
    qsizetype m_queueOffset = 0; // bytes of the front chunk already interpreted
    qint64 m_parsedBytes = 0;
    bool m_stopping = false;
    // Without the keyboard focus the parser yields the processor to the terminal being typed
    // into: a busy machine shows the echo of a key first, other terminals' output after.
    std::atomic<bool> m_inBackground = false;
    bool m_parserInBackground = false; // what the parser's thread last applied to itself
    std::thread m_parser;
    std::atomic<bool> m_syncPosted = false;
    std::atomic<bool> m_syncMissed = false;
    qint64 m_lastPostNs = 0; // the parser's clock

    // What the readers see, on the model's thread.
    std::vector<TerminalLine> m_screen;
    Scrollback m_history; // changed by the emulator too, under its lock, when a resize takes lines

    int m_columns = 0;
    qint64 m_linesAbove = 0;
    TerminalPosition m_cursor;
    bool m_cursorVisible = true;
    bool m_altScreen = false;
    bool m_reverseVideo = false;
    MouseMode m_mouseMode = MouseMode::None;
    QString m_title;
    qint64 m_enqueuedBytes = 0;
    qint64 m_queuedBytes = 0;
    std::vector<bool> m_changedRows;
};

} // namespace corvane::term
