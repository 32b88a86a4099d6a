#pragma once

#include "ui/widgets/overlay_dialog.h"

class QPushButton;

namespace corvane::ui {

// Shown while a shortcut runs. A tap beside it does nothing; Cancel, Escape and the window's
// back step ask for the run to end, and whoever runs the command closes the dialog once it
// has: a command that waits for input or prints forever has no other way out.
class RunningDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunningDialog)

public:
    RunningDialog(QWidget &host, const QString &shortcutName);

    QPushButton *cancelButton() const { return m_cancel; }
    bool isCancelling() const { return m_cancelling; }

    // Asks for the run to end; the dialog stays until the run has.
    void reject() override;
    // Closes the dialog for good.
    void finish();

Q_SIGNALS:
    void cancelRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPushButton *m_cancel;
    bool m_cancelling = false;
};

} // namespace corvane::ui
