#pragma once

namespace corvane::ui {

// One spacing scale for every margin and gap, so screens line up with each other.
struct Spacing
{
    static constexpr int xs = 4;
    static constexpr int s = 8;
    static constexpr int m = 12;
    static constexpr int l = 16;
    static constexpr int xl = 24;
    static constexpr int xxl = 32;

    static constexpr int radiusSmall = 6;
    static constexpr int radius = 8;
    static constexpr int radiusLarge = 12;
    static constexpr int radiusDialog = 16;

    // The glyph beside a dialog's title.
    static constexpr int dialogIcon = 24;
};

} // namespace corvane::ui
