#pragma once

#include "ui/widgets/prompt_dialog.h"

namespace corvane::ui {

// A plain yes/no question before something slow or large: the confirming button is filled and
// Enter confirms. Accepted means the user went ahead.
class QuestionPrompt final : public PromptDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionPrompt)

public:
    QuestionPrompt(QWidget &host,
                   const QString &title,
                   const QString &message,
                   const QString &confirmLabel,
                   const QString &cancelLabel);
};

} // namespace corvane::ui
