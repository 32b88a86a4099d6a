/*
 * Turns one Qt key press into what the terminal should send. Keys libvterm knows (Enter, Tab,
 * arrows, F1..F12 and so on) come back as a vterm key code with modifier bits, and libvterm
 * encodes them. Ctrl chords that have a control byte, and ordinary text, come back as raw bytes
 * with key 0. Alt adds an ESC in front of those bytes. An empty stroke means there is nothing to
 * send.
 */
#include "term/key_mapping.h"

#include <vterm_keycodes.h>

#include <optional>

namespace corvane::term {

namespace {

// Only Shift, Alt and Ctrl carry over; Meta and the keypad flag are dropped. For example,
// Shift+Ctrl gives VTERM_MOD_SHIFT | VTERM_MOD_CTRL.
int vtermModifiers(Qt::KeyboardModifiers modifiers)
{
    int bits = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        bits |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        bits |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        bits |= VTERM_MOD_CTRL;
    return bits;
}

// Function keys map by offset, so Key_F5 gives VTERM_KEY_FUNCTION(5). Any other key gets nullopt,
// and map() then tries a control byte or the text.
std::optional<int> specialKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
        return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VTERM_KEY_FUNCTION(qtKey - Qt::Key_F1 + 1);
    return std::nullopt;
}

// The byte Ctrl turns a key into, as xterm sends it.
std::optional<char> controlByte(int qtKey)
{
    // For example, Ctrl+C gives Key_C - Key_A + 1 = 3.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return char(qtKey - Qt::Key_A + 1);
    // The digit row follows xterm: Ctrl+2 gives NUL, Ctrl+3 gives ESC, and so on up to Ctrl+8,
    // which gives DEL.
    switch (qtKey) {
    case Qt::Key_At:
    case Qt::Key_Space:
    case Qt::Key_2:
        return '\x00';
    case Qt::Key_BracketLeft:
    case Qt::Key_3:
        return '\x1b';
    case Qt::Key_Backslash:
    case Qt::Key_4:
        return '\x1c';
    case Qt::Key_BracketRight:
    case Qt::Key_5:
        return '\x1d';
    case Qt::Key_AsciiCircum:
    case Qt::Key_6:
        return '\x1e';
    case Qt::Key_Underscore:
    case Qt::Key_Minus:
    case Qt::Key_Slash:
    case Qt::Key_7:
        return '\x1f';
    case Qt::Key_Question:
    case Qt::Key_8:
        return '\x7f';
    default:
        return std::nullopt;
    }
}

// Alt is sent as an ESC prefix, so Alt+x goes out as ESC then "x".
QByteArray withAlt(QByteArray bytes, bool alt)
{
    return alt ? QByteArray("\x1b") + bytes : bytes;
}

} // namespace

KeyStroke KeyMapping::map(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;

    if (const auto key = specialKey(qtKey)) {
        int bits = vtermModifiers(modifiers);
        // Forcing Shift makes libvterm encode Backtab as Shift+Tab rather than a plain Tab.
        if (qtKey == Qt::Key_Backtab)
            bits |= VTERM_MOD_SHIFT;
        switch (*key) {
        case VTERM_KEY_BACKSPACE:
            // libvterm would send CSI 127;5u for Ctrl+Backspace; shells expect BS.
            return {0, 0, withAlt(ctrl ? "\x08" : "\x7f", alt)};
        case VTERM_KEY_ENTER:
        case VTERM_KEY_ESCAPE:
            // Shift and Ctrl would turn these into CSI u sequences a shell prints as garbage.
            bits &= VTERM_MOD_ALT;
            break;
        default:
            break;
        }
        return {*key, bits, {}};
    }

    // A control byte replaces the text, and Alt still prefixes ESC: Ctrl+Alt+C gives ESC 0x03.
    if (ctrl) {
        if (const auto byte = controlByte(qtKey))
            return {0, 0, withAlt(QByteArray(1, *byte), alt)};
    }
    // With no key code and no text there is nothing to send.
    if (text.isEmpty())
        return {};
    // Ctrl with a key that has no control byte: the text, if it is printable.
    if (ctrl && !text.front().isPrint())
        return {};
    // The text goes out as UTF-8, so "é" becomes two bytes, or three with Alt.
    return {0, 0, withAlt(text.toUtf8(), alt)};
}

} // namespace corvane::term
