/*
 * A PromptDialog fixed to the destructive tone, with its own object name so styles and tests can
 * tell it apart from other prompts.
 */
#include "ui/widgets/destructive_prompt.h"

namespace corvane::ui {

DestructivePrompt::DestructivePrompt(QWidget &host,
                                     const QString &title,
                                     const QString &message,
                                     const QString &confirmLabel,
                                     const QString &cancelLabel)
    : PromptDialog(host, title, message, confirmLabel, cancelLabel, Tone::destructive)
{
    setObjectName(QStringLiteral("destructivePrompt"));
}

} // namespace corvane::ui
