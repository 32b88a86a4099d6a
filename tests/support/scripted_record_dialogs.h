#pragma once

#include "core/database/record_dialogs.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <deque>

namespace corvane::test {

// The record forms and cell editors, filled in from a script and recorded.
class ScriptedRecordDialogs final : public core::RecordDialogs
{
public:
    // Reads the schema, then submits one filled form per scripted entry until one closes the
    // form; cancels when they run out. A form starts as the dialog would show it (the record's
    // texts, or empty) and takes the entry's texts over it.
    QCoro::Task<void> showRecordForm(RecordForm form) override;
    // Submits the scripted texts in order until one closes the editor; cancels when they run out.
    QCoro::Task<void> editCell(CellEdit edit) override;
    // Answers from destructiveAnswers; no when they run out.
    QCoro::Task<bool> confirmDestructive(QString title,
                                         QString message,
                                         QString confirmLabel,
                                         QString cancelLabel) override;

    std::deque<QHash<QString, QString>> formEntries;
    std::deque<QString> cellTexts;
    std::deque<bool> destructiveAnswers;

    QList<RecordForm> forms;                 // every form shown
    QList<core::ColumnDescriptions> schemas; // the schema each form read
    QList<FieldTexts> submittedForms;        // every submission of a form
    QList<CellEdit> cells;                   // every cell editor shown
    QList<Outcome> outcomes;                 // what each submission (form or cell) made of it
    QStringList asked;                       // "title|message|confirm|cancel" of every question
};

} // namespace corvane::test
