// Record editing over a fake server: the types the editors give a column, the values they send
// for what was typed, the forms, the cell editor, deleting, refusing tables without a key, and
// an editor whose page was reloaded under it.
#include "core/database/record_editor.h"
#include "core/database/sql_number.h"
#include "core/database/sql_text.h"
#include "editing_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>

using corvane::core::KeyColumns;
using corvane::core::RecordDialogs;
using corvane::core::RecordEditor;
using corvane::core::RecordValues;
using corvane::core::SchemaStatements;
using corvane::core::SqlNumber;
using corvane::core::SqlRow;
using corvane::core::SqlText;

namespace corvane::test {

namespace {

using Texts = QHash<QString, QString>;

// Wraps the text in an SqlNumber, so expected values carry numbers exactly as typed, with no
// conversion to int or double.
QVariant number(const char *text)
{
    return QVariant::fromValue(SqlNumber{QString::fromLatin1(text)});
}

// The text the server would print for a value written.
QString printed(const QVariant &value)
{
    // A number is printed exactly as its text and a bool as 1 or 0; anything else is printed
    // through QVariant::toString.
    if (value.metaType() == QMetaType::fromType<SqlNumber>())
        return value.value<SqlNumber>().text;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Keeps only statements that start with UPDATE, DELETE or INSERT, so reads such as reloads and
// column queries never affect the comparisons. The prefix check is case-sensitive.
QStringList changing(const QStringList &statements)
{
    QStringList kept;
    for (const QString &sql : statements) {
        if (sql.startsWith(QLatin1String("UPDATE")) || sql.startsWith(QLatin1String("DELETE"))
            || sql.startsWith(QLatin1String("INSERT")))
            kept.append(sql);
    }
    return kept;
}

} // namespace

// The static type and value rules are tested without a fixture; the editing tests run over the
// fake server on the "items" page, and the "loose" table is used for the no-key cases.
class TestRecordEditor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sizes and "unsigned" are dropped and case is ignored. varchar and char become "string", and
    // a type that is not recognised, such as geometry, also becomes "string".
    void extractBaseType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("base");
        QTest::newRow("int unsigned") << "int(10) unsigned"
                                      << "int";
        QTest::newRow("bigint") << "bigint(20)"
                                << "bigint";
        QTest::newRow("tinyint(1)") << "tinyint(1)"
                                    << "tinyint";
        QTest::newRow("upper case") << "VARCHAR(255)"
                                    << "string";
        QTest::newRow("char") << "char(36)"
                              << "string";
        QTest::newRow("mediumtext") << "mediumtext"
                                    << "text";
        QTest::newRow("tinyblob") << "tinyblob"
                                  << "blob";
        // A spatial point is expected as "int", as the row name states.
        QTest::newRow("point holds int") << "point"
                                         << "int";
        QTest::newRow("decimal") << "decimal(10,2)"
                                 << "decimal";
        // "datetime(6)" must come out as datetime, not date, even though it starts with "date".
        QTest::newRow("datetime before date") << "datetime(6)"
                                              << "datetime";
        QTest::newRow("date") << "date"
                              << "date";
        QTest::newRow("timestamp") << "timestamp"
                                   << "timestamp";
        QTest::newRow("time") << "time"
                              << "time";
        QTest::newRow("json") << "json"
                              << "json";
        QTest::newRow("enum") << "enum('a','b')"
                              << "enum";
        QTest::newRow("set") << "set('x')"
                             << "set";
        QTest::newRow("bool") << "bool"
                              << "boolean";
        QTest::newRow("unknown") << "geometry"
                                 << "string";
    }

    void extractBaseType()
    {
        QFETCH(QString, type);
        QFETCH(QString, base);
        QCOMPARE(RecordEditor::extractBaseType(type), base);
    }

    // The cell editor's type comes from the column, never from the value it holds.
    void fieldTypeFor_data()
    {
        // Only a width of 1 makes a flag: tinyint(1) and bit(1) are boolean, while tinyint(4) and
        // bit(8) are integer.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fieldType");
        QTest::newRow("varchar of digits stays text") << "varchar(10)"
                                                      << "string";
        QTest::newRow("int unsigned") << "int(10) unsigned"
                                      << "integer";
        QTest::newRow("bigint") << "bigint(20)"
                                << "integer";
        QTest::newRow("flag") << "tinyint(1)"
                              << "boolean";
        QTest::newRow("small number") << "tinyint(4)"
                                      << "integer";
        QTest::newRow("one bit") << "bit(1)"
                                 << "boolean";
        QTest::newRow("bits") << "bit(8)"
                              << "integer";
        // decimal is edited as "double", and timestamp as "datetime", while a plain date stays a
        // "string" editor.
        QTest::newRow("decimal") << "decimal(30,10)"
                                 << "double";
        QTest::newRow("double") << "double"
                                << "double";
        QTest::newRow("datetime") << "datetime"
                                  << "datetime";
        QTest::newRow("timestamp") << "timestamp"
                                   << "datetime";
        QTest::newRow("date") << "date"
                              << "string";
        QTest::newRow("json") << "json"
                              << "json";
        QTest::newRow("text") << "longtext"
                              << "string";
    }

    void fieldTypeFor()
    {
        QFETCH(QString, type);
        QFETCH(QString, fieldType);
        QCOMPARE(RecordEditor::fieldTypeFor(type), fieldType);
    }

    // What the typed text becomes in the statement: numbers exactly as typed, never through a
    // double or an integer.
    void parseValueByType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fieldType");
        QTest::addColumn<QString>("literal"); // empty when the text is refused
        // A whole number is accepted with any number of digits, even beyond 64 bits, and is
        // written as typed. A fraction or a word is refused.
        QTest::newRow("integer") << "7"
                                 << "integer"
                                 << "7";
        QTest::newRow("negative integer") << "-12"
                                          << "integer"
                                          << "-12";
        QTest::newRow("integer too long for 64 bits") << "123456789012345678901234567890"
                                                      << "integer"
                                                      << "123456789012345678901234567890";
        QTest::newRow("word as integer") << "seven"
                                         << "integer"
                                         << "";
        QTest::newRow("fraction as integer") << "1.5"
                                             << "integer"
                                             << "";
        // "1.50" keeps its trailing zero, and "1e3" keeps its exponent, because the typed text
        // itself becomes the literal.
        QTest::newRow("trailing zero kept") << "1.50"
                                            << "double"
                                            << "1.50";
        QTest::newRow("long decimal kept") << "12345678901234567890.0123456789"
                                           << "double"
                                           << "12345678901234567890.0123456789";
        QTest::newRow("exponent") << "1e3"
                                  << "double"
                                  << "1e3";
        QTest::newRow("two points") << "1.2.3"
                                    << "double"
                                    << "";
        // Boolean words ignore case: "Yes" becomes 1, "FALSE" becomes 0, and "maybe" is refused.
        QTest::newRow("yes") << "Yes"
                             << "boolean"
                             << "1";
        QTest::newRow("false") << "FALSE"
                               << "boolean"
                               << "0";
        QTest::newRow("maybe") << "maybe"
                               << "boolean"
                               << "";
        QTest::newRow("date and time") << "2024-05-06 07:08:09"
                                       << "datetime"
                                       << "'2024-05-06 07:08:09'";
        // An ISO date is normalised: the T becomes a space and missing seconds become ":00",
        // giving '2024-05-06 07:08:00'.
        QTest::newRow("ISO date and time") << "2024-05-06T07:08"
                                           << "datetime"
                                           << "'2024-05-06 07:08:00'";
        QTest::newRow("not a date") << "tomorrow"
                                    << "datetime"
                                    << "";
        QTest::newRow("digits as string") << "02134"
                                          << "string"
                                          << "'02134'";
        // Valid JSON is compacted before it is quoted. JSON that does not parse is quoted
        // unchanged here rather than refused; the cell editor refuses it separately.
        QTest::newRow("json compacted") << "{ \"a\" : [1, 2] }"
                                        << "json"
                                        << "'{\"a\":[1,2]}'";
        QTest::newRow("json that does not parse") << "{oops"
                                                  << "json"
                                                  << "'{oops'";
    }

    // ok() tells whether the text was accepted; only accepted values are rendered through
    // valueLiteral.
    void parseValueByType()
    {
        QFETCH(QString, text);
        QFETCH(QString, fieldType);
        QFETCH(QString, literal);
        const RecordEditor::Parsed parsed = RecordEditor::parseValueByType(text, fieldType);
        QCOMPARE(parsed.ok(), !literal.isEmpty());
        if (parsed.ok())
            QCOMPARE(SqlText::valueLiteral(parsed.value), literal);
    }

    // Nothing but a number is ever written unquoted.
    void numberLiteralRefusesOtherText()
    {
        // An SqlNumber whose text is not a number throws instead of being written into the
        // statement unquoted.
        QVERIFY_THROWS_EXCEPTION(std::exception, SqlText::valueLiteral(number("1; DROP TABLE t")));
        QCOMPARE(SqlText::valueLiteral(number("-0.5")), QStringLiteral("-0.5"));
    }

    // One cell, through the cell editor: what is sent for what was typed, and when the editor
    // stays open instead.
    void cellEditor_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirmEmpty");
        QTest::addColumn<QVariant>("sent"); // invalid: NULL; a null QString: nothing sent
        QTest::addColumn<QString>("problem");
        // Row 0 holds code "02134". Row 1 holds NULL in qty, which is why a blank entry there is
        // no change.
        QTest::newRow("zip code stays text")
            << 0 << "code"
            << "02135" << false << QVariant(QStringLiteral("02135")) << "";
        QTest::newRow("long decimal verbatim") << 0 << "amount"
                                               << "98765432109876543210.0123456789" << false
                                               << number("98765432109876543210.0123456789") << "";
        QTest::newRow("integer") << 0 << "qty"
                                 << "7" << false << number("7") << "";
        QTest::newRow("integer refused")
            << 0 << "qty"
            << "seven" << false << QVariant(QString()) << "Enter a whole number, such as 42";
        QTest::newRow("flag from a word") << 0 << "is_active"
                                          << "no" << false << QVariant(false) << "";
        QTest::newRow("date and time") << 0 << "created"
                                       << "2024-05-06 07:08:09" << false
                                       << QVariant(QStringLiteral("2024-05-06 07:08:09")) << "";
        // Blank text on a text column, once confirmed, is written as the empty string, while on a
        // numeric column it is written as NULL.
        QTest::newRow("emptied text is the empty string")
            << 0 << "code"
            << "  " << true << QVariant(QStringLiteral("")) << "";
        QTest::newRow("emptied number is NULL") << 0 << "qty"
                                                << "" << true << QVariant() << "";
        // Declining the question sends nothing.
        QTest::newRow("emptying declined") << 0 << "code"
                                           << "" << false << QVariant(QString()) << "";
        QTest::newRow("NULL cell left empty sends nothing")
            << 1 << "qty"
            << "" << false << QVariant(QString()) << "";
        QTest::newRow("unchanged sends nothing") << 0 << "code"
                                                 << "02134" << false << QVariant(QString()) << "";
        QTest::newRow("json cell compacted")
            << 0 << "doc"
            << "{\n  \"a\": 2\n}" << false << QVariant(QStringLiteral("{\"a\":2}")) << "";
        QTest::newRow("json cell refused")
            << 0 << "doc"
            << "{\"a\": " << false << QVariant(QString()) << "Invalid JSON format";
    }

    // The expected UPDATE is prepared before the edit, and the answers are queued so the fake
    // dialogs can consume them in order: first the confirmation, then the typed text.
    void cellEditor()
    {
        QFETCH(int, row);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, confirmEmpty);
        QFETCH(QVariant, sent);
        QFETCH(QString, problem);
        EditingFixture fixture;
        fixture.openItems();
        const SqlRow opened = fixture.controller->pageState().tableData().at(row);
        // A null QString in sent means nothing should be sent. An invalid QVariant still counts as
        // a send, of NULL.
        const bool sends = !(sent.typeId() == QMetaType::QString && sent.toString().isNull());
        if (sends)
            fixture.acceptUpdate({{column, sent}}, opened);
        fixture.dialogs.confirmAnswers.push_back(confirmEmpty);
        fixture.recordDialogs.cellTexts.push_back(text);
        const qsizetype before = fixture.session->statements.size();

        awaitTask(fixture.controller->recordEditor().editCell(row, column));

        QCOMPARE(fixture.recordDialogs.cells.size(), 1);
        // The cell dialog is flagged as JSON only for the doc column.
        QCOMPARE(fixture.recordDialogs.cells.first().json, column == QLatin1String("doc"));
        QCOMPARE(fixture.recordDialogs.outcomes.size(), 1);
        const RecordDialogs::Outcome outcome = fixture.recordDialogs.outcomes.first();
        const QStringList sentNow = changing(fixture.session->statements.mid(before));
        if (sends) {
            // The statement must match the one SchemaStatements builds for this value, keyed by
            // the int id of the row as it was when opened.
            QCOMPARE(sentNow,
                     QStringList{SchemaStatements::update(
                         "items", {{column, sent}}, KeyColumns{{"id", "int"}}, opened)});
            QVERIFY(outcome.close);
            QCOMPARE(fixture.lastToast(), QStringLiteral("Success|Cell updated successfully"));
            QCOMPARE(fixture.toaster.toasts.last().position, core::Toast::Position::Bottom);
            // The row on the page shows the new value without a reload.
            const auto value = fixture.controller->pageState().tableData().at(row).value(column);
            // The page row is patched in place: a NULL stays null, and any other value must read
            // as the server would print it.
            QCOMPARE(value.isNull(), !sent.isValid());
            if (sent.isValid())
                QCOMPARE(value.text(), printed(sent));
        } else {
            QCOMPARE(sentNow, QStringList{});
            // A refused text and a declined question keep the editor open; an unchanged value
            // closes it.
            const bool keepsOpen = !problem.isEmpty() || (text.trimmed().isEmpty() && row == 0);
            QCOMPARE(outcome.close, !keepsOpen);
            QCOMPARE(outcome.problem, problem);
        }
        // The question is asked only for blank text on row 0. Row 1's qty is already NULL, so it
        // is not asked there, and the wording says empty string even for a numeric column.
        const bool asked = text.trimmed().isEmpty() && row == 0;
        QCOMPARE(fixture.dialogs.asked,
                 asked ? QStringList{"Confirm Empty Value|Are you sure you want to set this field "
                                     "to an empty string?|Yes|Cancel"}
                       : QStringList{});
    }

    // The editor keeps the row it was opened for: after the page was reloaded in another order,
    // the save still changes that row, by its key, and patches it where it now stands.
    void cellEditOutlivesAReload()
    {
        EditingFixture fixture;
        fixture.openItems();
        const SqlRow first = fixture.controller->pageState().tableData().at(0);
        // No text is queued, so the dialog stays pending; its submit callback is kept in cells and
        // called after the reload.
        awaitTask(fixture.controller->recordEditor().editCell(0, QStringLiteral("note")));
        QCOMPARE(fixture.recordDialogs.cells.size(), 1);

        // The three item rows are served in reverse and the page reloaded, so id 3 is now first
        // and the edited row (id 1) sits at index 2.
        QList<QStringList> reversed = EditingFixture::itemRows;
        std::reverse(reversed.begin(), reversed.end());
        fixture.serve(
            QStringLiteral("items"), EditingFixture::itemColumns, reversed, {{"id", "int"}});
        awaitTask(fixture.controller->loadTableData());
        QCOMPARE(fixture.controller->pageState().tableData().at(0).value("id").text(),
                 QStringLiteral("3"));

        // The expected update is built from the row captured before the reload, so the key must
        // come from that row, not from whatever is now at index 0.
        const QString sql = fixture.acceptUpdate({{"note", QStringLiteral("changed")}}, first);
        auto submitting = fixture.recordDialogs.cells.first().submit(QStringLiteral("changed"));
        const RecordDialogs::Outcome outcome = awaitTask(std::move(submitting));
        QVERIFY(outcome.close);
        QVERIFY(fixture.session->statements.contains(sql));
        // The key value is written quoted, as '1', in the WHERE clause.
        QVERIFY(sql.contains(QLatin1String("WHERE `id` = '1'")));
        const auto rows = fixture.controller->pageState().tableData();
        QCOMPARE(rows.at(2).value("note").text(), QStringLiteral("changed"));
        // The row now at index 0 (id 3) must stay untouched.
        QCOMPARE(rows.at(0).value("note").text(), QString());
    }

    // The browser reads as loading for as long as a record is written, and no longer; a write
    // that ends after the page was left toasts nothing.
    void writeHoldsTheLoadingFlag_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("page kept") << false;
        QTest::newRow("page left") << true;
    }
    void writeHoldsTheLoadingFlag()
    {
        QFETCH(bool, leave);
        EditingFixture fixture;
        fixture.openItems();
        const SqlRow row = fixture.controller->pageState().tableData().at(0);
        const QString sql = fixture.acceptUpdate({{"note", QStringLiteral("later")}}, row);
        // Keeps the statement pending in the fake until it is released, so the loading flag can be
        // seen while the write is in flight.
        fixture.session->hold(sql);
        QVERIFY(!fixture.controller->isLoading());
        QSignalSpy loading(fixture.controller.get(), &core::DatabaseController::isLoadingChanged);
        const int toasts = int(fixture.toaster.toasts.size());
        auto writing = fixture.controller->recordEditor().updateCellValue(
            0, QStringLiteral("note"), QStringLiteral("later"), row.value("note"));
        // Polls the event loop until the write has actually reached the server.
        QTRY_COMPARE(fixture.session->waiting(), 1);
        QVERIFY(fixture.controller->isLoading());
        // Closing the controller while the write is pending stands for leaving the page.
        if (leave)
            fixture.controller->onClose();
        fixture.session->release(sql);
        awaitTask(std::move(writing));
        QVERIFY(!fixture.controller->isLoading());
        // Loading is switched on once and off once, whether or not the page was left.
        QCOMPARE(loading.size(), 2);
        // A write that ends after the page was left adds no toast.
        QCOMPARE(fixture.toaster.toasts.size(), leave ? toasts : toasts + 1);
        if (!leave)
            QCOMPARE(fixture.lastToast(), QStringLiteral("Success|Cell updated successfully"));
    }

    // A table without a primary key is neither updated nor deleted from: nothing is guessed.
    void tableWithoutKeyIsRefused()
    {
        EditingFixture fixture;
        // The "loose" page has no primary key, so all three write paths below must fail with an
        // error toast.
        fixture.openItems(QStringLiteral("loose"));
        fixture.recordDialogs.cellTexts.push_back(QStringLiteral("other"));
        awaitTask(fixture.controller->recordEditor().editCell(0, QStringLiteral("label")));
        QCOMPARE(fixture.lastToast(),
                 QStringLiteral("Error|Failed to update cell: Exception: Table does not have a "
                                "primary key. Updates require a primary key."));

        // The deletion is confirmed, so it is the missing key, not a declined question, that stops
        // it.
        fixture.recordDialogs.destructiveAnswers.push_back(true);
        awaitTask(fixture.controller->recordEditor().deleteRecord(
            fixture.controller->pageState().tableData().at(0)));
        QCOMPARE(fixture.lastToast(),
                 QStringLiteral("Error|Failed to delete record: Exception: Table does not have a "
                                "primary key. Deletion requires a primary key."));

        fixture.controller->recordEditor().setSelectedRecord(
            fixture.controller->pageState().tableData().at(0));
        fixture.recordDialogs.formEntries.push_back({{"label", "other"}});
        awaitTask(fixture.controller->recordEditor().showEditRecordDialog());
        QCOMPARE(fixture.lastToast(),
                 QStringLiteral("Error|Failed to update record: Exception: Table does not have a "
                                "primary key. Updates require a primary key."));
        // None of the three attempts sent an UPDATE, DELETE or INSERT.
        QCOMPARE(changing(fixture.session->statements), QStringList{});
    }

    // The add form: empty fields are left out, texts typed by their columns' types, a number
    // that is not one keeps the form open with the reason.
    void addForm_data()
    {
        QTest::addColumn<Texts>("entry");
        QTest::addColumn<RecordValues>("values"); // empty: refused
        QTest::addColumn<QString>("problem");
        // Numeric texts are trimmed and become numbers (" 3 " becomes 3), while text columns keep
        // their spaces (" spaced "). is_active "1" is expected as the number 1, not as a bool.
        QTest::newRow("typed by column")
            << Texts{{"code", "02134"},
                     {"amount", "12345678901234567890.0123456789"},
                     {"qty", " 3 "},
                     {"is_active", "1"},
                     {"note", " spaced "}}
            << RecordValues{{"code", QStringLiteral("02134")},
                            {"amount", number("12345678901234567890.0123456789")},
                            {"qty", number("3")},
                            {"is_active", number("1")},
                            {"note", QStringLiteral(" spaced ")}}
            << "";
        QTest::newRow("all empty inserts defaults") << Texts{} << RecordValues{} << "";
        // A refused field puts its column name before the reason, and the form stays open.
        QTest::newRow("not a number")
            << Texts{{"qty", "many"}} << RecordValues{} << "qty: Enter a whole number, such as 42";
        QTest::newRow("not JSON") << Texts{{"doc", "{"}} << RecordValues{}
                                  << "doc: Enter valid JSON";
    }

    void addForm()
    {
        QFETCH(Texts, entry);
        QFETCH(RecordValues, values);
        QFETCH(QString, problem);
        EditingFixture fixture;
        fixture.openItems();
        // For refused rows the values are empty, so this statement must never appear among the
        // writes.
        const QString insert = SchemaStatements::insert("items", values);
        fixture.session->reply(insert, QString());
        fixture.recordDialogs.formEntries.push_back(entry);

        awaitTask(fixture.controller->recordEditor().showAddRecordDialog());

        QCOMPARE(fixture.recordDialogs.forms.size(), 1);
        QCOMPARE(fixture.recordDialogs.forms.first().kind, RecordDialogs::RecordForm::Kind::add);
        // The form is given one schema entry per column of items.
        QCOMPARE(fixture.recordDialogs.schemas.first().size(), EditingFixture::itemColumns.size());
        const RecordDialogs::Outcome outcome = fixture.recordDialogs.outcomes.first();
        QCOMPARE(outcome.problem, problem);
        QCOMPARE(outcome.close, problem.isEmpty());
        if (problem.isEmpty()) {
            QCOMPARE(changing(fixture.session->statements), QStringList{insert});
            QCOMPARE(fixture.lastToast(), QStringLiteral("Success|Record added successfully"));
        } else {
            QCOMPARE(changing(fixture.session->statements), QStringList{});
        }
    }

    // A field left empty counts as no change, so no UPDATE is sent. An unselected record is
    // refused before any form opens.
    void editForm_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Texts>("entry");
        QTest::addColumn<RecordValues>("changes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("nothing selected")
            << false << Texts{} << RecordValues{} << "Error|No record selected";
        QTest::newRow("no change")
            << true << Texts{} << RecordValues{} << "Info|No changes detected";
        QTest::newRow("emptied field is no change")
            << true << Texts{{"note", ""}} << RecordValues{} << "Info|No changes detected";
        QTest::newRow("changed") << true << Texts{{"code", "02136"}, {"qty", "6"}}
                                 << RecordValues{{"code", QStringLiteral("02136")},
                                                 {"qty", number("6")}}
                                 << "Success|Record updated successfully";
    }

    void editForm()
    {
        QFETCH(bool, selected);
        QFETCH(Texts, entry);
        QFETCH(RecordValues, changes);
        QFETCH(QString, toast);
        EditingFixture fixture;
        fixture.openItems();
        const SqlRow record = fixture.controller->pageState().tableData().at(0);
        if (selected)
            fixture.controller->recordEditor().setSelectedRecord(record);
        QString sql;
        // An UPDATE is expected only for rows that change something; it is built from the selected
        // record's key.
        if (!changes.isEmpty())
            sql = fixture.acceptUpdate(changes, record);
        fixture.recordDialogs.formEntries.push_back(entry);

        awaitTask(fixture.controller->recordEditor().showEditRecordDialog());

        QCOMPARE(fixture.lastToast(), toast);
        QCOMPARE(fixture.recordDialogs.forms.size(), selected ? 1 : 0);
        // The edit form is told which column identifies the record.
        if (selected)
            QCOMPARE(fixture.recordDialogs.forms.first().keyColumns, QStringList{"id"});
        QCOMPARE(changing(fixture.session->statements),
                 sql.isEmpty() ? QStringList{} : QStringList{sql});
    }

    // Selecting another table clears the selected record, so an edit form cannot be opened against
    // a row from the previous table.
    void selectedRecordBelongsToItsTable()
    {
        EditingFixture fixture;
        fixture.openItems();
        auto &records = fixture.controller->recordEditor();
        records.setSelectedRecord(fixture.controller->pageState().tableData().at(0));
        awaitTask(fixture.controller->selectTable(QStringLiteral("loose")));
        QVERIFY(records.selectedRecord().isEmpty());
        awaitTask(fixture.controller->recordEditor().showEditRecordDialog());
        QCOMPARE(fixture.lastToast(), QStringLiteral("Error|No record selected"));
        QVERIFY(fixture.recordDialogs.forms.isEmpty());
    }

    void deleteRecord_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }

    void deleteRecord()
    {
        QFETCH(bool, confirmed);
        EditingFixture fixture;
        fixture.openItems();
        // Row 1 is deleted by its int id, using the statement that SchemaStatements builds for
        // that key.
        const SqlRow record = fixture.controller->pageState().tableData().at(1);
        fixture.controller->recordEditor().setSelectedRecord(record);
        const QString sql = SchemaStatements::remove("items", {{"id", "int"}}, record);
        fixture.session->reply(sql, QStringLiteral("affected\n1\n"));
        fixture.recordDialogs.destructiveAnswers.push_back(confirmed);

        awaitTask(fixture.controller->recordEditor().deleteRecord(record));

        // The destructive question is always asked, whatever the answer.
        QCOMPARE(fixture.recordDialogs.asked,
                 QStringList{"Delete Record|Are you sure you want to delete this record? This "
                             "action cannot be undone.|Delete|Cancel"});
        QCOMPARE(changing(fixture.session->statements),
                 confirmed ? QStringList{sql} : QStringList{});
        // The selection is cleared only when the deletion actually went through.
        QCOMPARE(fixture.controller->recordEditor().selectedRecord().isEmpty(), confirmed);
        if (confirmed)
            QCOMPARE(fixture.lastToast(), QStringLiteral("Success|Record deleted successfully"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestRecordEditor)
#include "tst_record_editor.moc"
