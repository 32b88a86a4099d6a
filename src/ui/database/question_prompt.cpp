/*
 * Sets up a PromptDialog with the plain tone and its own object name; the rest of its behaviour
 * comes from PromptDialog.
 */
#include "ui/database/question_prompt.h"

namespace corvane::ui {

QuestionPrompt::QuestionPrompt(QWidget &host,
                               const QString &title,
                               const QString &message,
                               const QString &confirmLabel,
                               const QString &cancelLabel)
    : PromptDialog(host, title, message, confirmLabel, cancelLabel, Tone::plain)
{
    setObjectName(QStringLiteral("questionPrompt"));
}

} // namespace corvane::ui
