/*
 * Plays the file manager's dialogs from fields the test sets. confirmDestructive pops
 * confirmAnswers, falling back to false, and askName feeds queued names to submit. showDetails
 * keeps the rows, and editText hands the opened text to editor. Each call appends its title or
 * file name to asked.
 */
#include "support/scripted_file_dialogs.h"

namespace corvane::test {

QCoro::Task<bool> ScriptedFileDialogs::confirmDestructive(QString title,
                                                          QString message,
                                                          QString confirmLabel,
                                                          QString cancelLabel)
{
    asked << QStringList{title, message, confirmLabel, cancelLabel}.join(u'|');
    if (confirmAnswers.empty())
        co_return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    co_return answer;
}

QCoro::Task<void> ScriptedFileDialogs::askName(
    QString title, QString label, QString initialText, QString confirmLabel, NameSubmit submit)
{
    asked << QStringList{title, label, initialText, confirmLabel}.join(u'|');
    // Reset on each call, so the flag reflects only the latest dialog. It becomes true when the
    // names run out before any submission closed the dialog.
    nameDialogCancelled = false;
    while (!names.empty()) {
        const QString name = names.front();
        names.pop_front();
        auto submitting = submit(name);
        const bool closed = co_await submitting;
        nameResults << closed;
        if (closed)
            co_return;
    }
    nameDialogCancelled = true;
}

QCoro::Task<void> ScriptedFileDialogs::showDetails(QString title, DetailRows rows)
{
    asked << title;
    details = rows;
    co_return;
}

QCoro::Task<std::optional<QString>>
ScriptedFileDialogs::editText(QString fileName, QString text, std::optional<QString> readOnlyReason)
{
    asked << fileName;
    editorOpenedWith = text;
    editorReadOnlyReason = readOnlyReason;
    // With no editor set the answer is nullopt, meaning nothing was saved.
    co_return editor ? editor(text) : std::nullopt;
}

} // namespace corvane::test
