#pragma once

#include "core/records/command_model.h"
#include "ui/widgets/overlay_dialog.h"

class QLabel;
class QPushButton;

namespace corvane::ui {

// Everything the history keeps about one run: the command, its output, exit code, duration and
// when it ran.
class CommandDetailsDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandDetailsDialog)

public:
    static constexpr int maxOutputHeight = 300;

    CommandDetailsDialog(QWidget &host, const core::CommandModel &record);

    // "yyyy-MM-dd HH:mm:ss.zzz" in local time, three more digits for microseconds that are not
    // zero.
    static QString executedText(const core::IsoDateTime &executedAt);
    QPushButton *closeButton() const { return m_close; }

private:
    QPushButton *m_close;
};

} // namespace corvane::ui
