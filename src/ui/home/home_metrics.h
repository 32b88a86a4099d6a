#pragma once

#include "ui/theme/spacing.h"

namespace corvane::ui {

// What the wide and the narrow home layouts share.
struct HomeMetrics
{
    // How far the content keeps from the window's edges.
    static constexpr int edge = Spacing::l;
    // The cards draw their shadows inside their own bounds; the list's edge makes up the rest.
    static constexpr int cardShadowRoom = 5;
    // The list's side margin that puts its cards at the edge.
    static constexpr int listInset = edge - cardShadowRoom;
};

} // namespace corvane::ui
