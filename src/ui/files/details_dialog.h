#pragma once

#include "core/files/file_dialogs.h"
#include "ui/widgets/overlay_dialog.h"

class QPushButton;

namespace corvane::ui {

// An entry's particulars: its name as the title, one row per fact with a bold label of fixed
// width, and a Close button.
class DetailsDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailsDialog)

public:
    static constexpr int labelWidth = 100;

    DetailsDialog(QWidget &host, const QString &title, const core::FileDialogs::DetailRows &rows);

    QPushButton *closeButton() const { return m_close; }

private:
    QPushButton *m_close;
};

} // namespace corvane::ui
