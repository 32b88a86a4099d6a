#pragma once

#include "ui/widgets/prompt_dialog.h"

namespace corvane::ui {

// The last question before "Clear Everything" deletes the user's servers, shortcuts and
// history. Accepted means confirmed.
class ClearDataPrompt final : public PromptDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClearDataPrompt)

public:
    explicit ClearDataPrompt(QWidget &host);
};

} // namespace corvane::ui
