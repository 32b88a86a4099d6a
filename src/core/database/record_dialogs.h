#pragma once

#include "core/database/column_description.h"
#include "core/database/sql_row.h"
#include "core/database/sql_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace corvane::core {

// The record editing forms of the database browser. Each call is modal for the user, never
// blocks the event loop and ends when its dialog has closed.
class RecordDialogs
{
public:
    // What a submission made of the dialog: closed, or kept open with the reason shown in it
    // (an empty reason keeps it open without one, as after a question the user declined).
    struct Outcome
    {
        bool close = true;
        QString problem;
    };

    // Each shown column with the text of its field, in column order.
    using FieldTexts = QList<std::pair<QString, QString>>;

    // The add and edit forms: one typed field per column of the table's structure.
    struct RecordForm
    {
        enum class Kind { add, edit };

        Kind kind = Kind::add;
        QString table;
        // The edit form's starting values; empty for the add form.
        SqlRow record;
        // The edit form's primary-key columns: badged, and not editable.
        QStringList keyColumns;
        // Read while the form shows its progress circle.
        std::function<QCoro::Task<ColumnDescriptions>()> loadSchema;
        std::function<QCoro::Task<Outcome>(FieldTexts)> submit;
    };

    // One cell of the data grid: the regular editor, or the JSON editor when json is set.
    struct CellEdit
    {
        QString table;
        QString column;
        int rowPosition = 0;
        SqlValue value;
        // "string", "integer", "double", "boolean", "datetime" or "json".
        QString fieldType;
        bool json = false;
        std::function<QCoro::Task<Outcome>(QString)> submit;
    };

    virtual ~RecordDialogs() = default;

    virtual QCoro::Task<void> showRecordForm(RecordForm form) = 0;
    virtual QCoro::Task<void> editCell(CellEdit edit) = 0;
    // A question whose confirming answer destroys something; true when the user goes ahead.
    virtual QCoro::Task<bool>
    confirmDestructive(QString title, QString message, QString confirmLabel, QString cancelLabel)
        = 0;
};

} // namespace corvane::core
