/*
 * Turns the database browser's record forms, cell editor and inline grid edits into insert, update
 * and delete calls on the MySQL service, then brings the shown page back in line with the server.
 * The dialog entry points build a RecordDialogs request whose closures hold a QPointer to the
 * editor; when the user submits, the text is parsed against the column's declared type
 * (submitForm, submitCell) and handed to write or writeCell. Updates and deletes need the table's
 * key columns, which are read once and cached on the page state. Each write holds a BusyScope on
 * the page's writing setter, stops after every await once the page is gone, and reports its
 * outcome as a toast.
 */
#include "core/database/record_editor.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/toaster.h"
#include "core/database/database_dialogs.h"
#include "core/database/database_log.h"
#include "core/database/mysql_output_parser.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/sql_number.h"
#include "core/database/table_page_state.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QPointer>

#include <memory>

namespace corvane::core {

namespace {

// Passed to requireKey, which throws them as the Failure that write and writeCell turn into an
// error toast.
const QString updateRefusal
    = QStringLiteral("Table does not have a primary key. Updates require a primary key.");
const QString deleteRefusal
    = QStringLiteral("Table does not have a primary key. Deletion requires a primary key.");

// Parses with exceptions turned off, so invalid text comes back as a discarded value and becomes
// nullopt. ordered_json keeps members in their written order, so a later dump does not sort the
// keys.
std::optional<nlohmann::ordered_json> parsedJson(const QString &text)
{
    auto parsed = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

// The text the server would print for a value about to be written.
std::optional<QString> printedText(const QVariant &value)
{
    // nullopt stands for SQL NULL. A SqlNumber prints its stored text as typed, and a bool prints
    // as 1 or 0, so true compares equal to an old cell whose text is "1".
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<SqlNumber>())
        return value.value<SqlNumber>().text;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Equal when both sides are NULL, or when neither is and their texts match. Callers use this to
// skip writes that would change nothing.
bool sameText(const QVariant &value, const SqlValue &old)
{
    const std::optional<QString> text = printedText(value);
    if (!text || old.isNull())
        return !text && old.isNull();
    return *text == old.text();
}

// Backslashes are doubled first; done after the others, the backslashes added for newline and tab
// would be doubled again. A tab between a and b becomes a, backslash, t, b.
QString escapedField(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return text;
}

// Compares null-ness and text for each key column only; an empty key matches every row.
bool sameKey(const SqlRow &a, const SqlRow &b, const KeyColumns &key)
{
    for (const KeyColumn &column : key) {
        const SqlValue x = a.value(column.name);
        const SqlValue y = b.value(column.name);
        if (x.isNull() != y.isNull() || x.text() != y.text())
            return false;
    }
    return true;
}

// The first description whose field is the column; an empty type when the structure lacks it,
// which callers treat as an unknown type.
QString typeOf(const ColumnDescriptions &structure, const QString &column)
{
    for (const ColumnDescription &description : structure) {
        if (description.field == column)
            return description.type;
    }
    return {};
}

// Shows for 3000 ms unless a duration is given.
Toast bottomToast(QString title, QString message, Toast::Role role, int milliseconds = 3000)
{
    return Toast{std::move(title),
                 std::move(message),
                 Toast::Position::Bottom,
                 role,
                 std::chrono::milliseconds(milliseconds)};
}

} // namespace

// What an editor was opened for: the table, the row as it was read (every key column's text
// with it) and, for the cell editor, the column and the value it held.
struct RecordEditor::Target
{
    QString table;
    SqlRow row;
    QString column;
    // Left empty by the form paths; the cell paths compare the new value against it to skip writes
    // that would change nothing.
    SqlValue old;
};

RecordEditor::RecordEditor(TablePageState &page,
                           MySQLOverSSHService &mysql,
                           Toaster &toaster,
                           DatabaseDialogs &dialogs,
                           RecordDialogs &recordDialogs,
                           QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_mysql(mysql)
    , m_toaster(toaster)
    , m_dialogs(dialogs)
    , m_recordDialogs(recordDialogs)
{
    // A record chosen in one table is never edited as a record of the next.
    connect(&page, &TablePageState::selectedTableChanged, this, [this] { setSelectedRecord({}); });
}

// Emits only on a real change, so setting the same row twice sends one signal.
void RecordEditor::setSelectedRecord(const SqlRow &record)
{
    if (m_selectedRecord == record)
        return;
    m_selectedRecord = record;
    Q_EMIT selectedRecordChanged(m_selectedRecord);
}

// ---- types ---------------------------------------------------------------------------------

QString RecordEditor::extractBaseType(const QString &type)
{
    // The first substring found wins, so each longer name precedes the shorter ones it contains:
    // bigint and tinyint before int, varchar before char, datetime and timestamp before date and
    // time. A type matching none of these is a string.
    static const std::pair<const char *, const char *> tests[] = {{"json", "json"},
                                                                  {"bigint", "bigint"},
                                                                  {"tinyint", "tinyint"},
                                                                  {"int", "int"},
                                                                  {"decimal", "decimal"},
                                                                  {"float", "float"},
                                                                  {"double", "double"},
                                                                  {"varchar", "string"},
                                                                  {"char", "string"},
                                                                  {"text", "text"},
                                                                  {"blob", "blob"},
                                                                  {"datetime", "datetime"},
                                                                  {"date", "date"},
                                                                  {"timestamp", "timestamp"},
                                                                  {"time", "time"},
                                                                  {"year", "year"},
                                                                  {"enum", "enum"},
                                                                  {"set", "set"},
                                                                  {"bool", "boolean"}};
    // Lowered so that a declaration such as VARCHAR(255) still finds varchar.
    const QString lowered = type.toLower();
    for (const auto &[part, base] : tests) {
        if (lowered.contains(QLatin1String(part)))
            return QString::fromLatin1(base);
    }
    return QStringLiteral("string");
}

// Maps a declared column type to one of the cell editor's field types. Examples: tinyint(1) gives
// boolean, tinyint(4) gives integer, bit(8) gives integer, timestamp gives datetime, and date
// falls through to string.
QString RecordEditor::fieldTypeFor(const QString &type)
{
    const QString lowered = type.toLower().trimmed();
    // One bit and tinyint(1) are how the server declares a flag.
    if (lowered.startsWith(QLatin1String("bit")))
        return lowered == QLatin1String("bit") || lowered.startsWith(QLatin1String("bit(1)"))
                   ? QStringLiteral("boolean")
                   : QStringLiteral("integer");
    const QString base = extractBaseType(lowered);
    if (base == QLatin1String("json") || base == QLatin1String("boolean")
        || base == QLatin1String("datetime"))
        return base;
    if (base == QLatin1String("tinyint"))
        return lowered.startsWith(QLatin1String("tinyint(1)")) ? QStringLiteral("boolean")
                                                               : QStringLiteral("integer");
    if (base == QLatin1String("int") || base == QLatin1String("bigint")
        || base == QLatin1String("year"))
        return QStringLiteral("integer");
    if (base == QLatin1String("decimal") || base == QLatin1String("float")
        || base == QLatin1String("double"))
        return QStringLiteral("double");
    if (base == QLatin1String("timestamp"))
        return QStringLiteral("datetime");
    return QStringLiteral("string");
}

// Used when the structure does not list the column: a boolean value opens as boolean, non-null
// text shaped as a JSON object or array as json, and anything else as string.
QString RecordEditor::inferFieldType(const SqlValue &value)
{
    if (value.kind() == SqlValue::Kind::boolean)
        return QStringLiteral("boolean");
    if (!value.isNull() && isJsonText(value.text()))
        return QStringLiteral("json");
    return QStringLiteral("string");
}

// Parses the cell editor's trimmed text. A rejected text returns no value and the message the
// dialog shows. Numbers are kept as SqlNumber text, not converted, so every digit reaches the
// server as typed.
RecordEditor::Parsed RecordEditor::parseValueByType(const QString &text, const QString &fieldType)
{
    if (fieldType == QLatin1String("integer")) {
        if (SqlNumber::isInteger(text))
            return {QVariant::fromValue(SqlNumber{text}), {}};
        return {{}, QStringLiteral("Enter a whole number, such as 42")};
    }
    if (fieldType == QLatin1String("double")) {
        if (SqlNumber::isNumber(text))
            return {QVariant::fromValue(SqlNumber{text}), {}};
        return {{}, QStringLiteral("Enter a number, such as 3.14")};
    }
    // Case-insensitive, so YES and True are both accepted.
    if (fieldType == QLatin1String("boolean")) {
        const QString lowered = text.toLower();
        if (lowered == QLatin1String("true") || lowered == QLatin1String("1")
            || lowered == QLatin1String("yes"))
            return {true, {}};
        if (lowered == QLatin1String("false") || lowered == QLatin1String("0")
            || lowered == QLatin1String("no"))
            return {false, {}};
        return {{}, QStringLiteral("Enter true, false, 1, 0, yes or no")};
    }
    if (fieldType == QLatin1String("datetime")) {
        // Tried in this order and the first valid parse wins, so a text with seconds and
        // milliseconds keeps them, while a bare date is written with the time 00:00:00.
        static const QString formats[] = {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                          QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
                                          QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                          QStringLiteral("yyyy-MM-dd HH:mm"),
                                          QStringLiteral("yyyy-MM-ddTHH:mm"),
                                          QStringLiteral("yyyy-MM-dd")};
        for (const QString &format : formats) {
            const QDateTime moment = QDateTime::fromString(text, format);
            if (moment.isValid()) {
                // The server's own form: no "T" and no zone, which not every mode accepts.
                QString written = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // Milliseconds are appended only when they are non-zero.
                if (moment.time().msec() != 0)
                    written += moment.toString(QStringLiteral(".zzz"));
                return {written, {}};
            }
        }
        return {{}, QStringLiteral("Enter a date and time as YYYY-MM-DD HH:MM:SS")};
    }
    // Valid JSON is written back compact with member order kept; text that does not parse is
    // passed through unchanged.
    if (fieldType == QLatin1String("json")) {
        if (const auto json = parsedJson(text))
            return {QString::fromStdString(json->dump()), {}};
        return {text, {}};
    }
    return {text, {}};
}

// Parses the add and edit forms' fields against the declared type. Numbers are trimmed before the
// check, but other text is kept as typed, spaces included. Every bit width counts as an integer
// here, unlike in fieldTypeFor. JSON is only validated, not compacted, and an empty type ends as
// plain text.
RecordEditor::Parsed RecordEditor::parseFormText(const QString &text, const QString &type)
{
    const QString lowered = type.toLower().trimmed();
    const QString base = extractBaseType(lowered);
    const QString number = text.trimmed();
    if (base == QLatin1String("int") || base == QLatin1String("bigint")
        || base == QLatin1String("tinyint") || base == QLatin1String("year")
        || lowered.startsWith(QLatin1String("bit"))) {
        if (SqlNumber::isInteger(number))
            return {QVariant::fromValue(SqlNumber{number}), {}};
        return {{}, QStringLiteral("Enter a whole number, such as 42")};
    }
    if (base == QLatin1String("decimal") || base == QLatin1String("float")
        || base == QLatin1String("double")) {
        if (SqlNumber::isNumber(number))
            return {QVariant::fromValue(SqlNumber{number}), {}};
        return {{}, QStringLiteral("Enter a number, such as 3.14")};
    }
    if (base == QLatin1String("json") && !parsedJson(text))
        return {{}, QStringLiteral("Enter valid JSON")};
    return {text, {}};
}

// NULL shows as an empty field; submitForm skips empty fields, so these forms never write an empty
// string or NULL.
QString RecordEditor::fieldText(const SqlValue &value)
{
    return value.isNull() ? QString() : value.text();
}

// Only objects and arrays count. A scalar such as 42 is valid JSON but is not shaped like one, so
// it stays a string.
bool RecordEditor::isJsonText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const bool shaped
        = (trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}')))
          || (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')));
    return shaped && parsedJson(trimmed).has_value();
}

QString RecordEditor::prettyPrintJson(const QString &text)
{
    // When reindentJson gives nothing, the caller gets the original text, untrimmed.
    return MySQLOutputParser::reindentJson(text.trimmed()).value_or(text);
}

// ---- schema and keys -----------------------------------------------------------------------

QCoro::Task<ColumnDescriptions> RecordEditor::tableSchema()
{
    if (!m_mysql.isMySQLConnected())
        co_return ColumnDescriptions{};
    try {
        auto describing = m_mysql.getTableStructure(m_page.selectedTable());
        ColumnDescriptions schema = co_await describing;
        co_return schema;
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("Error getting table schema: ") + failureText(error);
    }
    co_return ColumnDescriptions{};
}

QCoro::Task<KeyColumns> RecordEditor::keyColumnsForTable(QString table)
{
    // The page keeps a per-table cache. Only a table missing from it is asked of the server, and
    // failures from that call reach the caller.
    const QHash<QString, KeyColumns> &known = m_page.keyColumns();
    if (const auto it = known.constFind(table); it != known.constEnd())
        co_return *it;
    // The page is watched through a QPointer because it may be destroyed while the server call is
    // awaited; the result is still returned.
    QPointer<TablePageState> page(&m_page);
    auto asking = m_mysql.getPrimaryKeyColumns(table);
    const KeyColumns key = co_await asking;
    if (page)
        page->setKeyColumns(table, key);
    co_return key;
}

QCoro::Task<KeyColumns> RecordEditor::requireKey(QString table, QString refusal)
{
    auto keying = keyColumnsForTable(table);
    const KeyColumns key = co_await keying;
    // An empty key means the table has no primary key; the refusal text becomes the failure the
    // caller shows.
    if (key.isEmpty())
        throw Failure(refusal);
    co_return key;
}

QCoro::Task<void> RecordEditor::reload(QString table)
{
    // Reloads only when the written table is still the one shown, so a write that finishes after
    // the user has switched tables leaves the new table alone.
    if (m_page.selectedTable() != table)
        co_return;
    auto loading = m_page.reload();
    co_await loading;
}

// ---- record forms --------------------------------------------------------------------------

QCoro::Task<void> RecordEditor::showAddRecordDialog()
{
    // The shared schema is filled by loadSchema and read by submit, so the submission parses
    // against the types read when the form opened. A submit made before loading finishes parses
    // every field as plain text.
    const QString table = m_page.selectedTable();
    if (table.isEmpty())
        co_return;
    QPointer<RecordEditor> self(this);
    auto schema = std::make_shared<ColumnDescriptions>();
    RecordDialogs::RecordForm form;
    form.kind = RecordDialogs::RecordForm::Kind::add;
    form.table = table;
    form.loadSchema = [self, schema]() -> QCoro::Task<ColumnDescriptions> {
        // A dialog that outlives the editor gets an empty schema, and its submission just closes.
        if (!self)
            co_return ColumnDescriptions{};
        auto reading = self->tableSchema();
        const ColumnDescriptions read = co_await reading;
        *schema = read;
        co_return read;
    };
    form.submit = [self, table, schema](
                      RecordDialogs::FieldTexts texts) -> QCoro::Task<RecordDialogs::Outcome> {
        if (!self)
            co_return RecordDialogs::Outcome{};
        auto submitting = self->submitForm(table, *schema, std::nullopt, texts);
        const RecordDialogs::Outcome outcome = co_await submitting;
        co_return outcome;
    };
    auto showing = m_recordDialogs.showRecordForm(std::move(form));
    co_await showing;
}

QCoro::Task<void> RecordEditor::showEditRecordDialog()
{
    if (m_selectedRecord.isEmpty()) {
        // The error toast is suppressed once the page is closed.
        if (!m_page.isClosed())
            m_toaster.showError(QStringLiteral("No record selected"), Toast::Role::Error);
        co_return;
    }
    const QString table = m_page.selectedTable();
    if (table.isEmpty())
        co_return;
    QPointer<RecordEditor> self(this);
    auto schema = std::make_shared<ColumnDescriptions>();
    RecordDialogs::RecordForm form;
    form.kind = RecordDialogs::RecordForm::Kind::edit;
    form.table = table;
    form.record = m_selectedRecord;
    // Key columns come from the cache first, then from the page's primary-key map, so the form can
    // badge them before any server call.
    for (const KeyColumn &column : m_page.keyColumns().value(table))
        form.keyColumns.append(column.name);
    if (form.keyColumns.isEmpty() && m_page.primaryKeys().contains(table))
        form.keyColumns.append(m_page.primaryKeys().value(table));
    // A copy taken when the form opens; the submission compares against this row even if the
    // selection changes meanwhile.
    const SqlRow record = m_selectedRecord;
    form.loadSchema = [self, schema]() -> QCoro::Task<ColumnDescriptions> {
        if (!self)
            co_return ColumnDescriptions{};
        auto reading = self->tableSchema();
        const ColumnDescriptions read = co_await reading;
        *schema = read;
        co_return read;
    };
    form.submit = [self, table, schema, record](
                      RecordDialogs::FieldTexts texts) -> QCoro::Task<RecordDialogs::Outcome> {
        if (!self)
            co_return RecordDialogs::Outcome{};
        auto submitting = self->submitForm(table, *schema, record, texts);
        const RecordDialogs::Outcome outcome = co_await submitting;
        co_return outcome;
    };
    auto showing = m_recordDialogs.showRecordForm(std::move(form));
    co_await showing;
}

QCoro::Task<RecordDialogs::Outcome> RecordEditor::submitForm(QString table,
                                                             ColumnDescriptions schema,
                                                             std::optional<SqlRow> record,
                                                             RecordDialogs::FieldTexts texts)
{
    RecordValues values;
    // Empty fields and fields still holding their starting text are skipped. The first field that
    // fails to parse keeps the dialog open with a message of the form column, colon, problem.
    for (const auto &[column, text] : texts) {
        if (text.isEmpty())
            continue;
        if (record && text == fieldText(record->value(column)))
            continue;
        const Parsed parsed = parseFormText(text, typeOf(schema, column));
        if (!parsed.ok())
            co_return RecordDialogs::Outcome{false, column + QStringLiteral(": ") + parsed.problem};
        values.append({column, parsed.value});
    }
    QPointer<RecordEditor> self(this);
    // An add form with every field empty still inserts, with no values given, because write treats
    // an empty row as an insert.
    if (!record) {
        auto inserting = write(Target{table, {}, {}, {}}, values, QStringLiteral("add record"));
        co_await inserting;
        co_return RecordDialogs::Outcome{};
    }
    // An edit that changed nothing shows an info toast and closes without a server call.
    if (values.isEmpty()) {
        if (!m_page.isClosed())
            m_toaster.show(Toast{QStringLiteral("Info"),
                                 QStringLiteral("No changes detected"),
                                 Toast::Position::Top,
                                 Toast::Role::Info});
        co_return RecordDialogs::Outcome{};
    }
    auto updating = write(Target{table, *record, {}, {}}, values, QStringLiteral("update record"));
    co_await updating;
    // Closes even when the write failed, since write catches the failure and shows it as a toast.
    co_return RecordDialogs::Outcome{};
}

QCoro::Task<void> RecordEditor::insertRecord(RecordValues values)
{
    const QString table = m_page.selectedTable();
    if (table.isEmpty())
        co_return;
    auto inserting = write(Target{table, {}, {}, {}}, values, QStringLiteral("add record"));
    co_await inserting;
}

QCoro::Task<void> RecordEditor::updateRecord(SqlRow record, RecordValues changes)
{
    const QString table = m_page.selectedTable();
    if (table.isEmpty())
        co_return;
    auto updating = write(Target{table, record, {}, {}}, changes, QStringLiteral("update record"));
    co_await updating;
}

// Inserts (no row), updates (a row and changes) or deletes (a row, no changes), then reloads the
// first page when the table is still the one shown.
QCoro::Task<void> RecordEditor::write(Target target, RecordValues changes, QString action)
{
    BusyScope busy(&m_page, &TablePageState::setWriting);
    // An empty row means insert, a row without changes means delete, and anything else means
    // update; submitForm and updateRecord always reach the update branch with at least one change.
    const bool inserting = target.row.isEmpty();
    const bool deleting = !inserting && changes.isEmpty();
    try {
        if (inserting) {
            auto writing = m_mysql.insertRecord(target.table, changes);
            co_await writing;
        } else {
            auto keying = requireKey(target.table, deleting ? deleteRefusal : updateRefusal);
            const KeyColumns key = co_await keying;
            // Stops after each await once the page is gone, so nothing touches its state or the
            // toaster after that.
            if (!busy.ownerAlive())
                co_return;
            if (deleting) {
                auto writing = m_mysql.deleteRecord(target.table, key, target.row);
                co_await writing;
            } else {
                auto writing = m_mysql.updateRecord(target.table, changes, key, target.row);
                co_await writing;
            }
        }
        if (!busy.ownerAlive())
            co_return;
        auto reloading = reload(target.table);
        co_await reloading;
        if (!busy.ownerAlive())
            co_return;
        // A deleted row no longer exists, so it is cleared as the selection and cannot be edited.
        if (deleting)
            setSelectedRecord({});
        if (m_page.isClosed())
            co_return;
        m_toaster.showSuccess(inserting  ? QStringLiteral("Record added successfully")
                              : deleting ? QStringLiteral("Record deleted successfully")
                                         : QStringLiteral("Record updated successfully"),
                              Toast::Role::Success);
    } catch (const std::exception &error) {
        // The toast is titled with the action name, such as update record, and is suppressed once
        // the page is closed or gone.
        if (busy.ownerAlive() && !m_page.isClosed())
            m_toaster.showFailure(action, error, Toast::Role::Error);
    }
}

QCoro::Task<void> RecordEditor::deleteRecord(SqlRow record)
{
    const QString table = m_page.selectedTable();
    if (table.isEmpty())
        co_return;
    QPointer<RecordEditor> self(this);
    auto asking = m_recordDialogs.confirmDestructive(
        QStringLiteral("Delete Record"),
        QStringLiteral(
            "Are you sure you want to delete this record? This action cannot be undone."),
        QStringLiteral("Delete"),
        QStringLiteral("Cancel"));
    const bool agreed = co_await asking;
    // The editor may be destroyed while the question is open, so it is checked before writing.
    if (!self || !agreed)
        co_return;
    auto deleting = write(Target{table, record, {}, {}}, {}, QStringLiteral("delete record"));
    co_await deleting;
}

// ---- cell editor ---------------------------------------------------------------------------

QCoro::Task<void> RecordEditor::editCell(int rowPosition, QString column)
{
    const QString table = m_page.selectedTable();
    const QList<SqlRow> &rows = m_page.tableData();
    // An out-of-range row position or no selected table opens nothing.
    if (table.isEmpty() || rowPosition < 0 || rowPosition >= rows.size())
        co_return;
    const SqlRow row = rows.at(rowPosition);
    const SqlValue value = row.value(column);
    const QString type = typeOf(m_page.tableStructure(), column);
    // The declared type wins; the value's shape is used only when the structure lacks the column.
    // A declared json column opens the JSON editor even when its text does not parse, while a NULL
    // never does.
    const QString fieldType = type.isEmpty() ? inferFieldType(value) : fieldTypeFor(type);
    const bool json = !value.isNull() && fieldType == QLatin1String("json")
                      && (isJsonText(value.text()) || !type.isEmpty());
    QPointer<RecordEditor> self(this);
    const Target target{table, row, column, value};
    RecordDialogs::CellEdit edit;
    edit.table = table;
    edit.column = column;
    edit.rowPosition = rowPosition;
    edit.value = value;
    edit.fieldType = fieldType;
    edit.json = json;
    // The target, field type and JSON choice are fixed when the dialog opens, so later reloads of
    // the grid do not change what a submission writes.
    edit.submit
        = [self, target, fieldType, json](QString text) -> QCoro::Task<RecordDialogs::Outcome> {
        if (!self)
            co_return RecordDialogs::Outcome{};
        auto submitting = self->submitCell(target, fieldType, json, text);
        const RecordDialogs::Outcome outcome = co_await submitting;
        co_return outcome;
    };
    auto editing = m_recordDialogs.editCell(std::move(edit));
    co_await editing;
}

QCoro::Task<RecordDialogs::Outcome>
RecordEditor::submitCell(Target target, QString fieldType, bool json, QString text)
{
    // Empty JSON closes without writing, invalid JSON keeps the dialog open with its message, and
    // valid JSON is written compact.
    const QString trimmed = text.trimmed();
    QVariant value;
    if (json) {
        if (trimmed.isEmpty())
            co_return RecordDialogs::Outcome{};
        const auto parsed = parsedJson(trimmed);
        if (!parsed)
            co_return RecordDialogs::Outcome{false, QStringLiteral("Invalid JSON format")};
        value = QString::fromStdString(parsed->dump());
    } else if (trimmed.isEmpty()) {
        // Clearing a non-NULL value asks first; declining keeps the dialog open with no message.
        if (!target.old.isNull()) {
            // The editor may be destroyed while the question is open, so it is checked before it
            // is used again.
            QPointer<RecordEditor> self(this);
            auto asking = m_dialogs.confirm(
                QStringLiteral("Confirm Empty Value"),
                QStringLiteral("Are you sure you want to set this field to an empty string?"),
                QStringLiteral("Yes"),
                QStringLiteral("Cancel"));
            const bool agreed = co_await asking;
            if (!self)
                co_return RecordDialogs::Outcome{};
            if (!agreed)
                co_return RecordDialogs::Outcome{false, {}};
        }
        // An empty, non-null QString, so string fields store an empty string. Other field types
        // keep an invalid QVariant, which printedText reads as NULL; clearing an integer therefore
        // writes NULL, and clearing a NULL integer writes nothing.
        if (fieldType == QLatin1String("string"))
            value = QString(QLatin1String(""));
    } else {
        const Parsed parsed = parseValueByType(trimmed, fieldType);
        if (!parsed.ok())
            co_return RecordDialogs::Outcome{false, parsed.problem};
        value = parsed.value;
    }
    auto writing = writeCell(target, value);
    co_await writing;
    co_return RecordDialogs::Outcome{};
}

// The inline grid edit path: the caller supplies the parsed value, and one that prints the same as
// the old value is dropped before any other check.
QCoro::Task<void>
RecordEditor::updateCellValue(int rowPosition, QString column, QVariant value, SqlValue old)
{
    const QString table = m_page.selectedTable();
    if (table.isEmpty() || sameText(value, old))
        co_return;
    const QList<SqlRow> &rows = m_page.tableData();
    if (rowPosition < 0 || rowPosition >= rows.size()) {
        if (!m_page.isClosed())
            m_toaster.show(
                bottomToast(QStringLiteral("Error"),
                            QStringLiteral("Failed to update cell: ")
                                + Failure(QStringLiteral("Row index out of bounds")).text(),
                            Toast::Role::Error));
        co_return;
    }
    auto writing = writeCell(Target{table, rows.at(rowPosition), column, old}, value);
    co_await writing;
}

QCoro::Task<void> RecordEditor::writeCell(Target target, QVariant value)
{
    // No server call when the value prints the same as the cell's old value.
    if (sameText(value, target.old))
        co_return;
    BusyScope busy(&m_page, &TablePageState::setWriting);
    QString failure;
    try {
        auto keying = requireKey(target.table, updateRefusal);
        const KeyColumns key = co_await keying;
        if (!busy.ownerAlive())
            co_return;
        // Refuses when any key column of this row is NULL.
        for (const KeyColumn &column : key) {
            if (target.row.value(column.name).isNull())
                throw Failure(QStringLiteral("Primary key value is null for this row"));
        }
        auto writing = m_mysql.updateRecord(
            target.table, RecordValues{{target.column, value}}, key, target.row);
        co_await writing;
        if (!busy.ownerAlive())
            co_return;
        // On success the shown row is patched in place instead of reloading the whole page.
        patchRow(target, value);
        if (!m_page.isClosed())
            m_toaster.show(bottomToast(QStringLiteral("Success"),
                                       QStringLiteral("Cell updated successfully"),
                                       Toast::Role::Success,
                                       2000));
        co_return;
    } catch (const std::exception &error) {
        // Only the message is kept here, because a co_await may not appear inside a catch handler
        // and the reload below needs one.
        failure = failureText(error);
    }
    if (!busy.ownerAlive() || m_page.isClosed())
        co_return;
    m_toaster.show(bottomToast(QStringLiteral("Error"),
                               QStringLiteral("Failed to update cell: ") + failure,
                               Toast::Role::Error));
    // The page may show a value the server no longer holds.
    if (m_page.selectedTable() == target.table) {
        // The current page is reloaded, not the first, so the user stays where the failed edit was
        // made.
        auto reloading = m_page.reload(m_page.currentPage());
        co_await reloading;
    }
}

// Copies the shown rows, replaces the column in the first row whose key matches the target's, and
// stores the copy back with setTableData; with no match nothing changes. NULL and the empty string
// are stored directly, and other text is escaped and parsed by MySQLOutputParser::parseValue.
void RecordEditor::patchRow(const Target &target, const QVariant &value)
{
    if (m_page.selectedTable() != target.table)
        return;
    // Read from the page's cache, which requireKey filled before the update was sent.
    const KeyColumns key = m_page.keyColumns().value(target.table);
    QList<SqlRow> rows = m_page.tableData();
    for (SqlRow &row : rows) {
        if (!sameKey(row, target.row, key))
            continue;
        const std::optional<QString> text = printedText(value);
        if (!text)
            row.insert(target.column, SqlValue::null(QStringLiteral("NULL")));
        else if (text->isEmpty())
            row.insert(target.column, SqlValue::string(QString()));
        else
            row.insert(target.column,
                       MySQLOutputParser::parseValue(target.column, escapedField(*text), true));
        m_page.setTableData(rows);
        return;
    }
}

} // namespace corvane::core
