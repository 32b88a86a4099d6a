/*
 * Plays a scripted user against the record dialogs. Each call logs what it was shown, then takes
 * inputs from its own queue in order, and appends every submission and its outcome to the public
 * lists that the test inspects afterwards. The queues belong to the object, not to one call, so
 * entries left over by one form are taken by the next form or editor shown.
 */
#include "support/scripted_record_dialogs.h"

#include "core/database/record_editor.h"

namespace corvane::test {

QCoro::Task<void> ScriptedRecordDialogs::showRecordForm(RecordForm form)
{
    forms.append(form);
    auto loading = form.loadSchema();
    const core::ColumnDescriptions schema = co_await loading;
    schemas.append(schema);
    while (!formEntries.empty()) {
        const QHash<QString, QString> entry = formEntries.front();
        formEntries.pop_front();
        FieldTexts texts;
        for (const core::ColumnDescription &column : schema) {
            // Auto-increment columns are left out of an add form only; an edit form still submits
            // them.
            if (form.kind == RecordForm::Kind::add
                && column.extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive))
                continue;
            const QString shown = core::RecordEditor::fieldText(form.record.value(column.field));
            // A column the entry does not name keeps the text the record already shows, so an
            // entry only needs to name the fields it changes.
            texts.append({column.field, entry.value(column.field, shown)});
        }
        submittedForms.append(texts);
        auto submitting = form.submit(texts);
        const Outcome outcome = co_await submitting;
        outcomes.append(outcome);
        // An outcome that does not close the form leads to the next queued entry being submitted
        // to the same form.
        if (outcome.close)
            co_return;
    }
}

QCoro::Task<void> ScriptedRecordDialogs::editCell(CellEdit edit)
{
    cells.append(edit);
    while (!cellTexts.empty()) {
        const QString text = cellTexts.front();
        cellTexts.pop_front();
        auto submitting = edit.submit(text);
        const Outcome outcome = co_await submitting;
        outcomes.append(outcome);
        if (outcome.close)
            co_return;
    }
}

QCoro::Task<bool> ScriptedRecordDialogs::confirmDestructive(QString title,
                                                            QString message,
                                                            QString confirmLabel,
                                                            QString cancelLabel)
{
    asked.append(QStringList{title, message, confirmLabel, cancelLabel}.join(QLatin1Char('|')));
    // Running out of answers counts as a refusal, so an unscripted question never confirms
    // anything destructive.
    if (destructiveAnswers.empty())
        co_return false;
    const bool answer = destructiveAnswers.front();
    destructiveAnswers.pop_front();
    co_return answer;
}

} // namespace corvane::test
