#pragma once

#include "ui/files/overlay_dialog.h"

class QPushButton;

namespace corvane::ui {

// A plain yes/no question drawn over the window: the title, the message and two buttons, the
// confirming one filled. Accepted means the user went ahead.
class QuestionPrompt final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionPrompt)

public:
    QuestionPrompt(QWidget &host,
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
