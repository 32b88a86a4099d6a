#pragma once

#include "term/screen_buffer.h"
#include "term/scrollback.h"
#include "term/terminal_position.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct VTerm;
struct VTermState;

namespace corvane::term {

struct EmulatorCallbacks;

// libvterm's parser and terminal state, drawing into screen buffers of our own. libvterm's own
// screen layer is not used: it copies the whole screen for every line that scrolls, which caps
// a plain `cat` at a few megabytes a second, and it keeps its scroll-back to the caller anyway.
//
// Not a QObject and not thread-aware; TerminalModel wraps it for the rest of the program.
class TerminalEmulator final
{
public:
    struct Events
    {
        std::function<void(const char *bytes, size_t length)> output; // bytes for the program
        std::function<void()> bell;
        std::function<void(const QString &)> title;
        std::function<void(bool)> altScreen;
    };

    enum class MouseMode { None, Click, Drag, Move };

    TerminalEmulator(int rows, int columns, int scrollbackLines, Events events);
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator &) = delete;
    TerminalEmulator &operator=(const TerminalEmulator &) = delete;

    void write(const char *bytes, size_t length);
    // Lines that come back onto a taller screen are taken from the newest end of history, the
    // scroll-back the owner keeps; scrolledOff() must have been moved into it first.
    void resize(int rows, int columns, Scrollback &history);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // A screen row; an empty line outside the screen.
    const TerminalLine &line(int row) const;
    // The lines that scrolled off the top of the normal screen since the owner last took them,
    // at most as many as the scroll-back holds, already packed: taking them (Scrollback::moveInto)
    // copies their packed bytes and unpacks nothing.
    Scrollback &scrolledOff() { return m_scrollback; }
    // Lines that ever scrolled off the normal screen, minus those a resize took back: a row's
    // index plus this number names the same line however much has scrolled since.
    qint64 linesAbove() const { return m_linesAbove; }

    TerminalPosition cursor() const { return m_cursor; }
    bool isCursorVisible() const { return m_cursorVisible; }
    bool isAltScreen() const { return m_altActive; }
    bool isReverseVideo() const { return m_reverseVideo; }
    MouseMode mouseMode() const { return m_mouseMode; }
    QString title() const { return m_title; }

    void clearAltScreen();

    // Input, encoded by libvterm as the program's modes ask; the result goes to Events::output.
    void key(int vtermKey, int modifiers);
    void startPaste();
    void endPaste();
    void mouseMove(int row, int column, int modifiers);
    void mouseButton(int button, bool pressed, int modifiers);
    void setFocused(bool focused);
    // Bytes that go to the program as they are.
    void output(const char *bytes, size_t length);

    // Whether anything visible changed since the last call.
    bool takeChanged() { return std::exchange(m_changed, false); }

private:
    friend struct EmulatorCallbacks;

    ScreenBuffer &screen() { return m_altActive ? m_alt : m_primary; }
    void writePiece(const char *bytes, size_t length);
    TerminalCell blank() const;
    void putGlyph(const uint32_t *chars, int width, TerminalPosition at);
    [[gnu::noinline]] void putWideGlyph(const uint32_t *chars, int width, TerminalPosition at);
    void scroll(const CellRect &rect, int downward, int rightward);
    void resizeBuffers(int rows, int columns, TerminalPosition &cursorDelta);
    void pushToScrollback(const TerminalLine &line);

    std::unique_ptr<VTerm, void (*)(VTerm *)> m_vterm;
    VTermState *m_state = nullptr;
    Events m_events;
    int m_rows;
    int m_columns;
    ScreenBuffer m_primary;
    ScreenBuffer m_alt;
    Scrollback m_scrollback;
    Scrollback *m_history = nullptr; // during a resize
    qint64 m_linesAbove = 0;
    TerminalCell m_pen;
    TerminalPosition m_cursor;
    bool m_cursorVisible = true;
    bool m_altActive = false;
    bool m_reverseVideo = false;
    MouseMode m_mouseMode = MouseMode::None;
    QString m_title;
    QByteArray m_carry; // the first bytes of a character the next write completes
    bool m_changed = false;
};

} // namespace corvane::term
