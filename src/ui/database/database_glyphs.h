#pragma once

#include "ui/widgets/material_icon.h"

namespace corvane::ui::database_glyphs {

// Glyphs of the icon font the database screens use and the shared set has no name for.
inline constexpr MaterialIcon inbox = MaterialIcon(0xe156);
inline constexpr MaterialIcon arrowDown = MaterialIcon(0xe313);  // keyboard_arrow_down
inline constexpr MaterialIcon arrowUp = MaterialIcon(0xe316);    // keyboard_arrow_up
inline constexpr MaterialIcon arrowRight = MaterialIcon(0xe315); // keyboard_arrow_right
inline constexpr MaterialIcon firstPage = MaterialIcon(0xe5dc);
inline constexpr MaterialIcon lastPage = MaterialIcon(0xe5dd);
inline constexpr MaterialIcon navigateBefore = MaterialIcon(0xe408);
inline constexpr MaterialIcon navigateNext = MaterialIcon(0xe409);
inline constexpr MaterialIcon allInclusive = MaterialIcon(0xeb3d);
inline constexpr MaterialIcon dataObject = MaterialIcon(0xead3);
inline constexpr MaterialIcon tableRows = MaterialIcon(0xf101);

} // namespace corvane::ui::database_glyphs
