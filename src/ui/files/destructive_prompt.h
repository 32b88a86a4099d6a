#pragma once

#include "ui/files/overlay_dialog.h"

class QPushButton;

namespace corvane::ui {

// A question whose confirming answer destroys something: the title, the message and two
// buttons, the confirming one in red. Accepted means confirmed.
class DestructivePrompt final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DestructivePrompt)

public:
    DestructivePrompt(QWidget &host,
                      const QString &title,
                      const QString &message,
                      const QString &confirmLabel,
                      const QString &cancelLabel);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
