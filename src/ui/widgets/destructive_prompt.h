#pragma once

#include "ui/widgets/prompt_dialog.h"

namespace corvane::ui {

// A question whose confirming answer destroys something: the confirming button is red and
// Enter cancels. Accepted means confirmed.
class DestructivePrompt final : public PromptDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DestructivePrompt)

public:
    DestructivePrompt(QWidget &host,
                      const QString &title,
                      const QString &message,
                      const QString &confirmLabel,
                      const QString &cancelLabel);
};

} // namespace corvane::ui
