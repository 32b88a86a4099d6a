#pragma once

#include "ui/widgets/overlay_dialog.h"

namespace corvane::ui {

// The workspace's keyboard shortcuts, listed in a card over the window.
class KeyboardSheet final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardSheet)

public:
    explicit KeyboardSheet(QWidget &host);
};

} // namespace corvane::ui
