/*
 * Plays the database browser's dialogs from queues. askName feeds queued names to the submit
 * callback until one closes the dialog, and confirm pops scripted answers. Each dialog's texts are
 * recorded, joined by '|'.
 */
#include "support/scripted_database_dialogs.h"

namespace corvane::test {

QCoro::Task<void> ScriptedDatabaseDialogs::askName(
    QString title, QString hint, QString confirmLabel, QString cancelLabel, NameSubmit submit)
{
    asked.append(QStringList{title, hint, confirmLabel, cancelLabel}.join(QLatin1Char('|')));
    while (!names.empty()) {
        const QString name = names.front();
        names.pop_front();
        // Each submission's task is awaited before the next name is taken, so one attempt's
        // handling finishes before another starts.
        auto submitting = submit(name);
        const bool closed = co_await submitting;
        nameResults.append(closed);
        if (closed)
            co_return;
    }
}

QCoro::Task<bool> ScriptedDatabaseDialogs::confirm(QString title,
                                                   QString message,
                                                   QString confirmLabel,
                                                   QString cancelLabel)
{
    asked.append(QStringList{title, message, confirmLabel, cancelLabel}.join(QLatin1Char('|')));
    if (confirmAnswers.empty())
        co_return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    co_return answer;
}

} // namespace corvane::test
