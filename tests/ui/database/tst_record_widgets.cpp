// The record forms, the cell editors and the delete question, offscreen, over a controller on a
// fake server: the typed field each column gets, a refused value shown in the open form, the
// JSON editor's check, and names for every control.
#include "core/database/editing_fixture.h"
#include "core/database/record_editor.h"
#include "core/database/sql_number.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/database/cell_editor_dialog.h"
#include "ui/database/json_editor_dialog.h"
#include "ui/database/record_form_dialog.h"
#include "ui/database/typed_input_field.h"
#include "ui/database/widget_record_dialogs.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/destructive_prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace corvane;
using ui::TypedInputField;

// Registers the enum with Qt's meta-type system so that addColumn and QFETCH can carry it in a
// QVariant. The macro has to sit outside any namespace.
Q_DECLARE_METATYPE(ui::TypedInputField::Control)

namespace corvane::test {

namespace {

// A window with the record dialogs drawn over it and the browser on the table "items".
struct RecordStage
{
    // The window is shown before the fixture opens the items, so dialogs opened later have a
    // visible window to draw over.
    RecordStage()
    {
        window.resize(1100, 800);
        window.show();
        fixture.openItems();
    }

    // Polls with qWaitFor, using its default timeout, until forms.current() is a visible T. The
    // wait's result is discarded and the last cast is returned: null if no T appeared, or a T that
    // never became visible. Callers check it with QVERIFY and isVisible.
    template<class T>
    T *dialog()
    {
        T *found = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            found = qobject_cast<T *>(forms.current());
            return found && found->isVisible();
        }));
        return found;
    }

    // Members are built in declaration order. The window has to exist before forms takes it, and
    // forms before the fixture is given its address, so reordering these fields would hand over
    // unconstructed objects.
    QWidget window;
    ui::WidgetRecordDialogs forms{window};
    EditingFixture fixture{&forms};
};

// Keeps only the statements that begin with UPDATE or INSERT, matched by case-sensitive prefix, so
// reads such as SELECT or SHOW drop out. An empty result means nothing was written.
QStringList changing(const QStringList &statements)
{
    QStringList kept;
    for (const QString &sql : statements) {
        if (sql.startsWith(QLatin1String("UPDATE")) || sql.startsWith(QLatin1String("INSERT")))
            kept.append(sql);
    }
    return kept;
}

} // namespace

class TestRecordWidgets final : public QObject
{
    Q_OBJECT

    // The widgets read their colours from the application's theme.
    std::unique_ptr<ui::ThemeApplier> m_theme;

private Q_SLOTS:
    // Light mode is used here, unlike the query view tests, and it stays applied for every test
    // because m_theme lives for the whole run.
    void initTestCase()
    {
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
        m_theme->apply(core::ThemeController::ThemeMode::light);
    }

    // Each row maps a column type to its control, line count and hint. Multi-line fields get 3
    // lines for a blob, 5 for json and 4 for text, and every other type gets 1.
    void typedField_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<TypedInputField::Control>("control");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("hint");
        using C = TypedInputField::Control;
        QTest::newRow("blob") << "mediumblob" << C::multiLine << 3
                              << "Enter text or base64 for BLOB";
        QTest::newRow("json") << "json" << C::multiLine << 5 << "Enter valid JSON";
        QTest::newRow("text") << "text" << C::multiLine << 4 << "Enter text";
        QTest::newRow("int unsigned")
            << "int(10) unsigned" << C::line << 1 << "Enter integer value";
        QTest::newRow("bigint") << "bigint(20)" << C::line << 1 << "Enter integer value";
        QTest::newRow("decimal") << "decimal(30,10)" << C::line << 1 << "Enter decimal value";
        QTest::newRow("date") << "date" << C::datePicker << 1 << "YYYY-MM-DD";
        QTest::newRow("datetime") << "datetime" << C::dateTimePicker << 1 << "YYYY-MM-DD HH:MM:SS";
        QTest::newRow("timestamp")
            << "timestamp" << C::dateTimePicker << 1 << "YYYY-MM-DD HH:MM:SS";
        // tinyint(1) becomes a two-way choice with no hint, while the other integer types get a
        // plain line.
        QTest::newRow("flag") << "tinyint(1)" << C::choice << 1 << "";
        QTest::newRow("varchar") << "varchar(10)" << C::line << 1 << "Enter value";
        QTest::newRow("enum") << "enum('a','b')" << C::line << 1 << "Enter value";
    }

    void typedField()
    {
        QFETCH(QString, type);
        QFETCH(TypedInputField::Control, control);
        QFETCH(int, lines);
        QFETCH(QString, hint);
        // The field takes the column name "col" and the type from the row. The name becomes the
        // input's accessible name.
        TypedInputField field(QStringLiteral("col"), type);
        QCOMPARE(field.control(), control);
        QCOMPARE(field.lines(), lines);
        QCOMPARE(field.hint(), hint);
        QCOMPARE(field.input()->accessibleName(), QStringLiteral("col"));
        // Only inputs that are QLineEdit have their placeholder and read-only state checked.
        // Multi-line and choice inputs skip this block.
        if (auto *line = qobject_cast<QLineEdit *>(field.input())) {
            QCOMPARE(line->placeholderText(), hint);
            // Dates come from the picker, never typed by hand.
            QCOMPARE(line->isReadOnly(),
                     control == TypedInputField::Control::datePicker
                         || control == TypedInputField::Control::dateTimePicker);
        }
        // "1" has to survive a round trip for every type. For the choice control it selects True,
        // which reads back as "1".
        field.setText(QStringLiteral("1"));
        QCOMPARE(field.text(), QStringLiteral("1"));
    }

    void flagChoice()
    {
        TypedInputField field(QStringLiteral("is_active"), QStringLiteral("tinyint(1)"));
        QComboBox *choice = field.choice();
        QVERIFY(choice);
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QStringLiteral("False"));
        QCOMPARE(choice->itemText(1), QStringLiteral("True"));
        // An empty text matches neither entry, so nothing is selected.
        QCOMPARE(choice->currentIndex(), -1); // no entry for an empty text
        field.setText(QStringLiteral("1"));
        QCOMPARE(choice->currentText(), QStringLiteral("True"));
        choice->setCurrentIndex(0);
        QCOMPARE(field.text(), QStringLiteral("0"));
        // "7" is neither 0 nor 1, so the choice is cleared and the field reads as empty.
        field.setText(QStringLiteral("7"));
        QCOMPARE(choice->currentIndex(), -1);
        QCOMPARE(field.text(), QString());

        // The third argument, false, leaves the input disabled.
        TypedInputField locked(QStringLiteral("id"), QStringLiteral("int(11)"), false);
        QVERIFY(!locked.input()->isEnabled());
    }

    void pickedDatesAreWrittenForTheServer()
    {
        QCOMPARE(TypedInputField::dateText(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
        // The month and day are zero-padded, and the 59 seconds are written as 00, so only the
        // hour and minute of the time are kept.
        QCOMPARE(TypedInputField::dateTimeText(QDate(2024, 3, 5), QTime(7, 8, 59)),
                 QStringLiteral("2024-03-05 07:08:00"));
    }

    // The add form leaves the numbered key out, shows why a value is refused and stays open,
    // then saves once the value is fixed.
    void addFormShowsRefusalThenSaves()
    {
        RecordStage stage;
        // showing is the task behind the open form. It is kept alive until it is awaited after the
        // save.
        auto showing = stage.fixture.controller->recordEditor().showAddRecordDialog();
        auto *form = stage.dialog<ui::RecordFormDialog>();
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("Add New Record - items"));
        QTRY_VERIFY(!form->isLoading());
        // There is no id field, so the form has one field fewer than the table has columns.
        QVERIFY(!form->field(QStringLiteral("id")));
        QCOMPARE(form->fields().size(), EditingFixture::itemColumns.size() - 1);
        QCOMPARE(form->confirmButton()->text(), QStringLiteral("Save"));
        QCOMPARE(unnamedButtons(*form).join(","), QString());

        form->field(QStringLiteral("code"))->setText(QStringLiteral("02134"));
        // "code" takes "02134" as text, while "many" is not a whole number for qty. The refusal
        // names the column first, as "qty: ...".
        form->field(QStringLiteral("qty"))->setText(QStringLiteral("many"));
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(form->problemLabel()->isVisible());
        QCOMPARE(form->problemLabel()->text(),
                 QStringLiteral("qty: Enter a whole number, such as 42"));
        QVERIFY(form->isVisible());
        // The refusal keeps the form open and writes nothing to the server.
        QCOMPARE(changing(stage.fixture.session->statements), QStringList{});

        // The expected insert names only code and qty, the two fields given values. qty is passed
        // as a SqlNumber, not as a string.
        const QString insert
            = core::SchemaStatements::insert("items",
                                             {{"code", QStringLiteral("02134")},
                                              {"qty", QVariant::fromValue(core::SqlNumber{"4"})}});
        // The reply is registered before the click, so the fake has an answer ready for that exact
        // statement.
        stage.fixture.session->reply(insert, QString());
        form->field(QStringLiteral("qty"))->setText(QStringLiteral("4"));
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        // The show task ends once the form has been saved and closed.
        awaitTask(std::move(showing));
        QCOMPARE(changing(stage.fixture.session->statements), QStringList{insert});
        // The toast is read as kind and message joined by "|".
        QCOMPARE(stage.fixture.lastToast(), QStringLiteral("Success|Record added successfully"));
    }

    void editFormLocksTheKey()
    {
        RecordStage stage;
        // The first row of the loaded page is selected before the edit form opens, so the fields
        // are filled from it.
        stage.fixture.controller->recordEditor().setSelectedRecord(
            stage.fixture.controller->pageState().tableData().at(0));
        auto showing = stage.fixture.controller->recordEditor().showEditRecordDialog();
        auto *form = stage.dialog<ui::RecordFormDialog>();
        QVERIFY(form);
        QTRY_VERIFY(!form->isLoading());
        QCOMPARE(form->title(), QStringLiteral("Edit Record - items"));
        QCOMPARE(form->confirmButton()->text(), QStringLiteral("Update"));
        QVERIFY(!form->field(QStringLiteral("id"))->input()->isEnabled());
        QCOMPARE(form->field(QStringLiteral("id"))->text(), QStringLiteral("1"));
        // code shows "02134" with its leading zero, and is_active's value shows as True in its
        // choice.
        QCOMPARE(form->field(QStringLiteral("code"))->text(), QStringLiteral("02134"));
        QCOMPARE(form->field(QStringLiteral("is_active"))->choice()->currentText(),
                 QStringLiteral("True"));
        QCOMPARE(form->field(QStringLiteral("note"))->text(), QStringLiteral("first"));
        QStringList badges;
        // The type badges are labels named "typeBadge". At least one of them reads PRIMARY KEY.
        for (auto *label : form->findChildren<QLabel *>(QStringLiteral("typeBadge")))
            badges.append(label->text());
        QVERIFY(badges.contains(QStringLiteral("PRIMARY KEY")));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        awaitTask(std::move(showing));
        // Cancel ends the task without any write.
        QCOMPARE(changing(stage.fixture.session->statements), QStringList{});
    }

    // A value that does not parse keeps the cell editor open with the reason under the field.
    void cellEditorShowsWhyNot()
    {
        RecordStage stage;
        // The cell editor opens on row 0's qty, whose current value is "5".
        auto editing = stage.fixture.controller->recordEditor().editCell(0, QStringLiteral("qty"));
        auto *editor = stage.dialog<ui::CellEditorDialog>();
        QVERIFY(editor);
        QCOMPARE(editor->field()->toPlainText(), QStringLiteral("5"));
        QCOMPARE(unnamedButtons(*editor).join(","), QString());
        editor->field()->setPlainText(QStringLiteral("seven"));
        QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(editor->problemLabel()->isVisible());
        // Unlike the add form, the reason here carries no column name in front.
        QCOMPARE(editor->problemLabel()->text(),
                 QStringLiteral("Enter a whole number, such as 42"));
        QVERIFY(editor->isVisible());
        QCOMPARE(changing(stage.fixture.session->statements), QStringList{});
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        awaitTask(std::move(editing));
    }

    void jsonEditorDisablesSaveOnInvalidText()
    {
        RecordStage stage;
        auto editing = stage.fixture.controller->recordEditor().editCell(0, QStringLiteral("doc"));
        auto *editor = stage.dialog<ui::JsonEditorDialog>();
        QVERIFY(editor);
        // The stored JSON is shown pretty-printed with a two-space indent.
        QCOMPARE(editor->field()->toPlainText(), QStringLiteral("{\n  \"a\": 1\n}"));
        QVERIFY(editor->confirmButton()->isEnabled());
        QVERIFY(!editor->errorLabel()->isVisible());

        // The check runs as the text changes, with no click: an incomplete object disables Save
        // and shows the error.
        editor->field()->setPlainText(QStringLiteral("{\"a\": "));
        QVERIFY(!editor->confirmButton()->isEnabled());
        QVERIFY(editor->errorLabel()->isVisible());
        QCOMPARE(editor->errorLabel()->text(), QStringLiteral("Invalid JSON format"));

        editor->field()->setPlainText(QStringLiteral("[1, 2]"));
        QVERIFY(editor->confirmButton()->isEnabled());
        QVERIFY(!editor->errorLabel()->isVisible());
        const auto row = stage.fixture.controller->pageState().tableData().at(0);
        // The expected update stores "[1,2]" without the space that was typed, so the value is
        // written in compact form. acceptUpdate returns the SQL that the fake will accept for row
        // 0.
        const QString sql = stage.fixture.acceptUpdate({{"doc", QStringLiteral("[1,2]")}}, row);
        QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
        awaitTask(std::move(editing));
        QCOMPARE(changing(stage.fixture.session->statements), QStringList{sql});
    }

    void deleteAsksWithARedButton()
    {
        RecordStage stage;
        auto deleting = stage.fixture.controller->recordEditor().deleteRecord(
            stage.fixture.controller->pageState().tableData().at(0));
        auto *prompt = stage.dialog<ui::DestructivePrompt>();
        QVERIFY(prompt);
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Delete"));
        // The confirm button carries the dynamic property kind set to danger.
        QCOMPARE(prompt->confirmButton()->property("kind").toString(), QStringLiteral("danger"));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        awaitTask(std::move(deleting));
        // Cancelling sends no statement that contains DELETE.
        QCOMPARE(stage.fixture.session->statements.filter(QStringLiteral("DELETE")), QStringList{});
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestRecordWidgets)

#include "tst_record_widgets.moc"
