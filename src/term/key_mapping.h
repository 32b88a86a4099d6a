#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::term {

// What one key press sends to the program: either a special key that libvterm encodes (it
// knows the cursor-key and keypad modes the program chose), or bytes that go as they are.
struct KeyStroke
{
    int vtermKey = 0;  // a VTermKey; 0 when bytes says it all
    int modifiers = 0; // VTermModifier bits for vtermKey
    QByteArray bytes;

    bool isEmpty() const { return vtermKey == 0 && bytes.isEmpty(); }
};

// Turns a Qt key event (key code, modifiers, the text it produced) into what a terminal sends.
// Ctrl and Alt combinations follow the classic xterm conventions that shells understand:
// control bytes for Ctrl, an ESC prefix for Alt.
class KeyMapping final
{
public:
    KeyMapping() = delete;

    static KeyStroke map(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
};

} // namespace corvane::term
