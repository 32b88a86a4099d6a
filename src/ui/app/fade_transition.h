#pragma once

#include <chrono>

class QWidget;

namespace corvane::ui {

// Fades a view's new content in: called just before the content changes, it covers the view
// with a picture of what it shows now and fades that picture out. Nothing happens while the
// view is not on screen.
class FadeTransition final
{
public:
    FadeTransition() = delete;

    static constexpr std::chrono::milliseconds defaultDuration{220};

    static void start(QWidget &view, std::chrono::milliseconds duration = defaultDuration);
};

} // namespace corvane::ui
