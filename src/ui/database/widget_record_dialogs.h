#pragma once

#include "core/database/record_dialogs.h"
#include "ui/widgets/overlay_dialog.h"

#include <QPointer>

namespace corvane::ui {

// The record forms, the cell editors and the delete question, drawn over the window given.
class WidgetRecordDialogs final : public core::RecordDialogs
{
public:
    explicit WidgetRecordDialogs(QWidget &window);

    QCoro::Task<void> showRecordForm(RecordForm form) override;
    QCoro::Task<void> editCell(CellEdit edit) override;
    QCoro::Task<bool> confirmDestructive(QString title,
                                         QString message,
                                         QString confirmLabel,
                                         QString cancelLabel) override;

    // The dialog on screen now, for tests and previews; null when there is none.
    OverlayDialog *current() const { return m_current.data(); }

private:
    QCoro::Task<int> run(OverlayDialog *dialog);

    QWidget &m_window;
    QPointer<OverlayDialog> m_current;
};

} // namespace corvane::ui
