#include "term/terminal_emulator.h"

#include <vterm.h>

#include <algorithm>

namespace corvane::term {

namespace {

TerminalColor colorOf(const VTermColor &color)
{
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
        return {};
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::indexed(color.indexed.idx);
    return TerminalColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

void setAttribute(TerminalCell &pen, TerminalCell::Attribute attribute, bool on)
{
    pen.attributes = on ? quint8(pen.attributes | attribute) : quint8(pen.attributes & ~attribute);
}

CellRect rectOf(VTermRect rect)
{
    return {rect.start_row, rect.end_row, rect.start_col, rect.end_col};
}

const TerminalLine emptyLine;

int lastUsedRow(const ScreenBuffer &buffer)
{
    for (int row = buffer.rows() - 1; row > 0; --row) {
        const TerminalLine &line = buffer.line(row);
        if (std::any_of(line.begin(), line.end(), [](const TerminalCell &cell) {
                return cell.character != 0 || !cell.isBlank();
            }))
            return row;
    }
    return 0;
}

int sequenceLength(uchar lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// How many bytes at the end form the beginning of a UTF-8 character that is not complete yet.
size_t incompleteTail(const char *bytes, size_t length)
{
    for (size_t back = 1; back <= std::min<size_t>(3, length); ++back) {
        const auto byte = uchar(bytes[length - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        return byte >= 0xC0 && size_t(sequenceLength(byte)) > back ? back : 0;
    }
    return 0;
}

} // namespace

// Runs for every character the program prints, so it is kept inline in libvterm's callback
// with only the common case there: a narrow character over a narrow one.
[[gnu::always_inline]] inline void
TerminalEmulator::putGlyph(const uint32_t *chars, int width, TerminalPosition at)
{
    ScreenBuffer &buffer = screen();
    if (unsigned(at.row) >= unsigned(buffer.rows())
        || unsigned(at.column) >= unsigned(buffer.columns())) [[unlikely]]
        return;
    m_changed = true;
    TerminalCell &target = buffer.line(at.row)[size_t(at.column)];
    if (width != 1 || target.span != TerminalCell::Span::Single) [[unlikely]] {
        putWideGlyph(chars, width, at);
        return;
    }
    target = m_pen;
    target.character = chars[0];
    if (chars[0] && chars[1]) [[unlikely]]
        target.mark = chars[1];
}

// A wide character, or any character over either half of one.
void TerminalEmulator::putWideGlyph(const uint32_t *chars, int width, TerminalPosition at)
{
    ScreenBuffer &buffer = screen();
    const int columns = buffer.columns();
    TerminalCell *cells = buffer.line(at.row).data();
    TerminalCell &target = cells[at.column];
    // Overwriting either half of a wide character leaves its other half blank.
    if (target.width() == 0 && at.column > 0)
        cells[at.column - 1] = blank();
    if (target.width() == 2 && width < 2 && at.column + 1 < columns)
        cells[at.column + 1] = blank();
    target = m_pen;
    target.character = chars[0];
    if (chars[0] && chars[1])
        target.mark = chars[1];
    if (width > 1) {
        target.span = TerminalCell::Span::Wide;
        if (at.column + 1 < columns) {
            TerminalCell &covered = cells[at.column + 1];
            covered = m_pen;
            covered.span = TerminalCell::Span::WideTail;
        }
    }
}

// The libvterm state layer's callbacks, handing each event to the emulator.
struct EmulatorCallbacks
{
    static TerminalEmulator &self(void *user) { return *static_cast<TerminalEmulator *>(user); }

    static int putglyph(VTermGlyphInfo *info, VTermPos pos, void *user)
    {
        self(user).putGlyph(info->chars, info->width, {pos.row, pos.col});
        return 1;
    }

    static int movecursor(VTermPos pos, VTermPos, int visible, void *user)
    {
        auto &emulator = self(user);
        // A cursor restored from before a resize may lie outside the screen until the next
        // output moves it; it is shown at the edge.
        emulator.m_cursor = {std::clamp(pos.row, 0, emulator.m_rows - 1),
                             std::clamp(pos.col, 0, emulator.m_columns - 1)};
        emulator.m_cursorVisible = visible;
        emulator.m_changed = true;
        return 1;
    }

    static int scrollrect(VTermRect rect, int downward, int rightward, void *user)
    {
        self(user).scroll(rectOf(rect), downward, rightward);
        return 1;
    }

    static int moverect(VTermRect dest, VTermRect src, void *user)
    {
        auto &emulator = self(user);
        emulator.screen().moveCells(rectOf(dest), rectOf(src));
        emulator.m_changed = true;
        return 1;
    }

    static int erase(VTermRect rect, int, void *user)
    {
        auto &emulator = self(user);
        emulator.screen().erase(rectOf(rect), emulator.blank());
        emulator.m_changed = true;
        return 1;
    }

    static int initpen(void *user)
    {
        self(user).m_pen = TerminalCell{};
        return 1;
    }

    static int setpenattr(VTermAttr attribute, VTermValue *value, void *user)
    {
        TerminalCell &pen = self(user).m_pen;
        switch (attribute) {
        case VTERM_ATTR_BOLD:
            setAttribute(pen, TerminalCell::Bold, value->boolean);
            break;
        case VTERM_ATTR_ITALIC:
            setAttribute(pen, TerminalCell::Italic, value->boolean);
            break;
        case VTERM_ATTR_BLINK:
            setAttribute(pen, TerminalCell::Blink, value->boolean);
            break;
        case VTERM_ATTR_REVERSE:
            setAttribute(pen, TerminalCell::Reverse, value->boolean);
            break;
        case VTERM_ATTR_STRIKE:
            setAttribute(pen, TerminalCell::Strike, value->boolean);
            break;
        case VTERM_ATTR_UNDERLINE:
            pen.underline = TerminalCell::Underline(std::clamp(value->number, 0, 3));
            break;
        case VTERM_ATTR_FOREGROUND:
            pen.foreground = colorOf(value->color);
            break;
        case VTERM_ATTR_BACKGROUND:
            pen.background = colorOf(value->color);
            break;
        default:
            break;
        }
        return 1;
    }

    static int settermprop(VTermProp prop, VTermValue *value, void *user)
    {
        auto &emulator = self(user);
        emulator.m_changed = true;
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            emulator.m_cursorVisible = value->boolean;
            break;
        case VTERM_PROP_ALTSCREEN:
            // libvterm clears the alternate screen itself right after this returns.
            if (emulator.m_altActive != bool(value->boolean)) {
                emulator.m_altActive = value->boolean;
                if (emulator.m_events.altScreen)
                    emulator.m_events.altScreen(emulator.m_altActive);
            }
            break;
        case VTERM_PROP_TITLE:
            emulator.m_title = QString::fromUtf8(value->string);
            if (emulator.m_events.title)
                emulator.m_events.title(emulator.m_title);
            break;
        case VTERM_PROP_REVERSE:
            emulator.m_reverseVideo = value->boolean;
            break;
        case VTERM_PROP_MOUSE:
            emulator.m_mouseMode = TerminalEmulator::MouseMode(std::clamp(value->number, 0, 3));
            break;
        default:
            break;
        }
        return 1;
    }

    static int bell(void *user)
    {
        auto &emulator = self(user);
        if (emulator.m_events.bell)
            emulator.m_events.bell();
        return 1;
    }

    static int resize(int rows, int columns, VTermPos *delta, void *user)
    {
        TerminalPosition cursorDelta{delta->row, delta->col};
        self(user).resizeBuffers(rows, columns, cursorDelta);
        delta->row = cursorDelta.row;
        delta->col = cursorDelta.column;
        return 1;
    }

    static int setlineinfo(int, const VTermLineInfo *, const VTermLineInfo *, void *) { return 1; }

    static void output(const char *bytes, size_t length, void *user)
    {
        self(user).output(bytes, length);
    }

    static constexpr VTermStateCallbacks table = {
        putglyph,
        movecursor,
        scrollrect,
        moverect,
        erase,
        initpen,
        setpenattr,
        settermprop,
        bell,
        resize,
        setlineinfo,
    };
};

TerminalEmulator::TerminalEmulator(int rows, int columns, int scrollbackLines, Events events)
    : m_vterm(vterm_new(rows, columns), vterm_free)
    , m_events(std::move(events))
    , m_rows(rows)
    , m_columns(columns)
    , m_primary(rows, columns)
    , m_alt(rows, columns)
    , m_scrollback(scrollbackLines)
{
    vterm_set_utf8(m_vterm.get(), 1);
    vterm_output_set_callback(m_vterm.get(), &EmulatorCallbacks::output, this);
    m_state = vterm_obtain_state(m_vterm.get());
    vterm_state_set_callbacks(m_state, &EmulatorCallbacks::table, this);
    vterm_state_reset(m_state, 1);
}

TerminalEmulator::~TerminalEmulator() = default;

void TerminalEmulator::write(const char *bytes, size_t length)
{
    // libvterm 0.1 crashes on writes of some megabytes; pieces of this size cost nothing.
    constexpr size_t piece = 256 * 1024;
    while (length > piece) {
        writePiece(bytes, piece);
        bytes += piece;
        length -= piece;
    }
    writePiece(bytes, length);
}

void TerminalEmulator::writePiece(const char *bytes, size_t length)
{
    // libvterm loses a UTF-8 character whose first bytes end a write that began with other
    // text, so a character split between two writes is held back until it is whole.
    if (!m_carry.isEmpty()) {
        const size_t needed = size_t(sequenceLength(uchar(m_carry.front())) - m_carry.size());
        const size_t taken = std::min(needed, length);
        m_carry.append(bytes, qsizetype(taken));
        bytes += taken;
        length -= taken;
        if (taken < needed)
            return;
        vterm_input_write(m_vterm.get(), m_carry.constData(), size_t(m_carry.size()));
        m_carry.clear();
    }
    const size_t held = incompleteTail(bytes, length);
    vterm_input_write(m_vterm.get(), bytes, length - held);
    m_carry.append(bytes + length - held, qsizetype(held));
}

void TerminalEmulator::resize(int rows, int columns, Scrollback &history)
{
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (rows == m_rows && columns == m_columns)
        return;
    m_history = &history;
    vterm_set_size(m_vterm.get(), rows, columns);
    m_history = nullptr;
    m_changed = true;
}

const TerminalLine &TerminalEmulator::line(int row) const
{
    if (row >= 0 && row < m_rows)
        return (m_altActive ? m_alt : m_primary).line(row);
    return emptyLine;
}

void TerminalEmulator::clearAltScreen()
{
    m_alt.eraseAll(TerminalCell{});
    if (m_altActive) {
        // Home the cursor the way the program would, so libvterm's idea of it agrees.
        write("\x1b[H", 3);
        m_changed = true;
    }
}

void TerminalEmulator::key(int vtermKey, int modifiers)
{
    vterm_keyboard_key(m_vterm.get(), VTermKey(vtermKey), VTermModifier(modifiers));
}

void TerminalEmulator::startPaste()
{
    vterm_keyboard_start_paste(m_vterm.get());
}

void TerminalEmulator::endPaste()
{
    vterm_keyboard_end_paste(m_vterm.get());
}

void TerminalEmulator::mouseMove(int row, int column, int modifiers)
{
    vterm_mouse_move(m_vterm.get(), row, column, VTermModifier(modifiers));
}

void TerminalEmulator::mouseButton(int button, bool pressed, int modifiers)
{
    vterm_mouse_button(m_vterm.get(), button, pressed, VTermModifier(modifiers));
}

void TerminalEmulator::setFocused(bool focused)
{
    if (focused)
        vterm_state_focus_in(m_state);
    else
        vterm_state_focus_out(m_state);
}

void TerminalEmulator::output(const char *bytes, size_t length)
{
    if (m_events.output && length > 0)
        m_events.output(bytes, length);
}

// Erased cells take the pen's colours and nothing else (background colour erase).
TerminalCell TerminalEmulator::blank() const
{
    TerminalCell cell;
    cell.foreground = m_pen.foreground;
    cell.background = m_pen.background;
    return cell;
}

void TerminalEmulator::scroll(const CellRect &rect, int downward, int rightward)
{
    ScreenBuffer &buffer = screen();
    // Only whole lines leaving the top of the normal screen are worth keeping.
    const bool keepsHistory = !m_altActive && rect.startRow == 0 && downward > 0;
    if (keepsHistory)
        buffer.scroll(rect, downward, rightward, blank(), [this](const TerminalLine &line) {
            pushToScrollback(line);
        });
    else
        buffer.scroll(rect, downward, rightward, blank());
    m_changed = true;
}

void TerminalEmulator::pushToScrollback(const TerminalLine &line)
{
    m_scrollback.push(line);
    ++m_linesAbove;
}

void TerminalEmulator::resizeBuffers(int rows, int columns, TerminalPosition &cursorDelta)
{
    const int oldRows = m_rows;
    m_rows = rows;
    m_columns = columns;
    m_primary.resize(m_primary.rows(), columns);
    m_alt.resize(rows, columns);

    if (rows < oldRows) {
        // The line the normal screen's cursor is on stays on the screen; the lines above it
        // that no longer fit go to the scroll-back. Behind the alternate screen that cursor
        // is libvterm's to restore, so the lowest line with anything on it stands in for it:
        // it is where the prompt waits, and the restored cursor is clamped to it.
        const int keep = m_altActive ? lastUsedRow(m_primary) : m_cursor.row;
        const int excess = std::max(0, keep - rows + 1);
        for (int row = 0; row < excess; ++row)
            pushToScrollback(m_primary.line(row));
        m_primary.dropTop(excess);
        if (!m_altActive)
            cursorDelta.row -= excess;
        m_primary.resize(rows, columns);
    } else if (rows > oldRows && !m_altActive) {
        // Lines come back from the scroll-back as the screen grows taller. Not behind the
        // alternate screen: the cursor libvterm restores from there would miss its line.
        const int returning = m_history ? std::min(rows - oldRows, m_history->size()) : 0;
        std::vector<TerminalLine> lines(static_cast<size_t>(returning));
        for (int i = returning - 1; i >= 0; --i)
            lines[size_t(i)] = m_history->pop();
        m_linesAbove -= returning;
        m_primary.resize(rows, columns);
        m_primary.insertTop(std::move(lines));
        cursorDelta.row += returning;
    } else {
        m_primary.resize(rows, columns);
    }
    m_cursor.row = std::clamp(m_cursor.row + cursorDelta.row, 0, rows - 1);
    m_cursor.column = std::clamp(m_cursor.column + cursorDelta.column, 0, columns - 1);
    m_changed = true;
}

} // namespace corvane::term
