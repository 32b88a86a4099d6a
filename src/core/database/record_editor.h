#pragma once

#include "core/database/column_description.h"
#include "core/database/key_column.h"
#include "core/database/record_dialogs.h"
#include "core/database/sql_row.h"
#include "core/database/sql_text.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include <optional>

namespace corvane::core {

class DatabaseDialogs;
class MySQLOverSSHService;
class TablePageState;
class Toaster;

// Adds, edits and deletes records of the browser's tables, through the record forms and the
// cell editor. Every form and editor keeps the table and the row it was opened for: a save that
// comes after the page was reloaded, re-sorted or left still changes that one row, found by the
// text of every one of its key columns, and never whatever row took its place. Values are typed
// by the column's declared type, never guessed from what the cell happens to hold.
class RecordEditor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordEditor)
    Q_PROPERTY(corvane::core::SqlRow selectedRecord READ selectedRecord WRITE setSelectedRecord
                   NOTIFY selectedRecordChanged)

public:
    // A typed text made ready for a statement, or the reason it cannot be.
    struct Parsed
    {
        QVariant value; // an invalid QVariant is NULL
        QString problem;

        bool ok() const { return problem.isEmpty(); }
    };

    // Edits the rows of the page's selected table.
    RecordEditor(TablePageState &page,
                 MySQLOverSSHService &mysql,
                 Toaster &toaster,
                 DatabaseDialogs &dialogs,
                 RecordDialogs &recordDialogs,
                 QObject *parent = nullptr);

    const SqlRow &selectedRecord() const { return m_selectedRecord; }
    void setSelectedRecord(const SqlRow &record);

    QCoro::Task<void> showAddRecordDialog();
    // Inserts into the selected table; texts are typed by their columns' declared types.
    QCoro::Task<void> insertRecord(RecordValues values);
    QCoro::Task<void> showEditRecordDialog();
    // Changes the record of the selected table, found by its key columns.
    QCoro::Task<void> updateRecord(SqlRow record, RecordValues changes);
    // Asks first; deletes the record of the selected table, found by its key columns.
    QCoro::Task<void> deleteRecord(SqlRow record);
    // Opens the cell editor for the cell of the current page's row at rowPosition.
    QCoro::Task<void> editCell(int rowPosition, QString column);
    // Writes one column of the row at rowPosition of the current page.
    QCoro::Task<void>
    updateCellValue(int rowPosition, QString column, QVariant value, SqlValue old);
    // The selected table's columns as the server describes them; empty when unknown.
    QCoro::Task<ColumnDescriptions> tableSchema();

    // One of "json", "bigint", "tinyint", "int", "decimal", "float", "double", "string",
    // "text", "blob", "datetime", "date", "timestamp", "time", "year", "enum", "set",
    // "boolean".
    static QString extractBaseType(const QString &type);
    // The cell editor's field type for a column of the declared type.
    static QString fieldTypeFor(const QString &type);
    // The field type when the column's type is not known: never a number, which the text
    // "02134" only looks like.
    static QString inferFieldType(const SqlValue &value);
    // The cell editor's text (trimmed already) as the value to write.
    static Parsed parseValueByType(const QString &text, const QString &fieldType);
    // A form field's text as the value to write into a column of the declared type.
    static Parsed parseFormText(const QString &text, const QString &type);
    // What a field shows for a value: "" for NULL, else the text the server printed.
    static QString fieldText(const SqlValue &value);
    static bool isJsonText(const QString &text);
    static QString prettyPrintJson(const QString &text);

Q_SIGNALS:
    void selectedRecordChanged(const corvane::core::SqlRow &selectedRecord);

private:
    struct Target;

    // Every column of the table's key, from the page or the server; empty when the table has
    // none. Throws the service's Failure.
    QCoro::Task<KeyColumns> keyColumnsForTable(QString table);
    // Every key column of the table; refuses with the given text when there is none.
    QCoro::Task<KeyColumns> requireKey(QString table, QString refusal);
    QCoro::Task<void> write(Target target, RecordValues changes, QString action);
    QCoro::Task<RecordDialogs::Outcome> submitForm(QString table,
                                                   ColumnDescriptions schema,
                                                   std::optional<SqlRow> record,
                                                   RecordDialogs::FieldTexts texts);
    QCoro::Task<RecordDialogs::Outcome>
    submitCell(Target target, QString fieldType, bool json, QString text);
    QCoro::Task<void> writeCell(Target target, QVariant value);
    void patchRow(const Target &target, const QVariant &value);
    QCoro::Task<void> reload(QString table);

    TablePageState &m_page;
    MySQLOverSSHService &m_mysql;
    Toaster &m_toaster;
    DatabaseDialogs &m_dialogs;
    RecordDialogs &m_recordDialogs;
    SqlRow m_selectedRecord;
    // The schema read for the last form, by table.
    ColumnDescriptions m_schema;
};

} // namespace corvane::core
