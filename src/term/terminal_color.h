#pragma once

#include <QtGlobal>

namespace corvane::term {

// A colour as the program asked for it: the default, an entry of the 256-colour palette, or
// 24-bit RGB. The view turns it into pixels through its own theme, so the model stays free of
// any notion of what the palette looks like.
struct TerminalColor
{
    enum class Kind : quint8 { Default, Indexed, Rgb };

    Kind kind = Kind::Default;
    quint8 red = 0; // the palette index when indexed
    quint8 green = 0;
    quint8 blue = 0;

    static constexpr TerminalColor indexed(quint8 index) { return {Kind::Indexed, index, 0, 0}; }
    static constexpr TerminalColor rgb(quint8 r, quint8 g, quint8 b)
    {
        return {Kind::Rgb, r, g, b};
    }

    constexpr bool isDefault() const { return kind == Kind::Default; }
    constexpr quint8 index() const { return red; }

    friend constexpr bool operator==(const TerminalColor &, const TerminalColor &) = default;
};

} // namespace corvane::term
