// Renders the record dialogs and the SQL editor to PNG files in both themes, for looking at them
// without a display: database_preview <output folder>.
#include "core/database/editing_fixture.h"
#include "core/database/query_editor.h"
#include "core/database/record_editor.h"
#include "ui/database/query_text_edit.h"
#include "ui/database/query_view.h"
#include "ui/database/widget_record_dialogs.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;

namespace {

// One fresh window per image. The record dialogs are built on the window, and the fixture sends
// its dialogs through them. The members are built in the order declared, so the window exists
// before the dialogs and the dialogs before the fixture; reordering them would hand over objects
// not yet built.
struct Stage
{
    explicit Stage(int width)
    {
        // The height is fixed at 760, and the window is shown before the fixture opens its items.
        window.resize(width, 760);
        window.show();
        fixture.openItems();
    }

    QWidget window;
    ui::WidgetRecordDialogs forms{window};
    test::EditingFixture fixture{&forms};
};

void save(QWidget &window, const QString &folder, const QString &name)
{
    // 150 ms lets dialogs and layout paint before the grab; a failed save is not reported.
    QTest::qWait(150);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void renderAll(const QString &folder, const QString &theme)
{
    // Each theme is rendered at a wide and a narrower width, and the width goes into every file
    // name.
    for (const int width : {1100, 700}) {
        const QString prefix = theme + QLatin1Char('-') + QString::number(width) + QLatin1Char('-');
        {
            Stage stage(width);
            // The dialog's task is kept in a local until the block ends, so the grab happens while
            // it is still pending and the dialog is on screen.
            auto showing = stage.fixture.controller->recordEditor().showAddRecordDialog();
            save(stage.window, folder, prefix + QStringLiteral("add-record"));
        }
        {
            Stage stage(width);
            // The edit dialog works on a selected record, here the first row of the loaded data.
            stage.fixture.controller->recordEditor().setSelectedRecord(
                stage.fixture.controller->pageState().tableData().at(0));
            auto showing = stage.fixture.controller->recordEditor().showEditRecordDialog();
            save(stage.window, folder, prefix + QStringLiteral("edit-record"));
        }
        {
            Stage stage(width);
            // Cell editors are opened for three columns in turn: row 0's code, row 1's is_active
            // and row 0's doc.
            auto editing
                = stage.fixture.controller->recordEditor().editCell(0, QStringLiteral("code"));
            save(stage.window, folder, prefix + QStringLiteral("cell-editor"));
        }
        {
            Stage stage(width);
            auto editing
                = stage.fixture.controller->recordEditor().editCell(1, QStringLiteral("is_active"));
            save(stage.window, folder, prefix + QStringLiteral("cell-editor-flag"));
        }
        {
            Stage stage(width);
            auto editing
                = stage.fixture.controller->recordEditor().editCell(0, QStringLiteral("doc"));
            save(stage.window, folder, prefix + QStringLiteral("json-editor"));
            // The JSON field gets an unfinished object so the second image shows how the editor
            // marks invalid JSON; if no plain text field is found, the text is left unchanged.
            if (auto *field = stage.forms.current()->findChild<QPlainTextEdit *>())
                field->setPlainText(QStringLiteral("{\"a\": "));
            save(stage.window, folder, prefix + QStringLiteral("json-editor-invalid"));
        }
        {
            Stage stage(width);
            auto deleting = stage.fixture.controller->recordEditor().deleteRecord(
                stage.fixture.controller->pageState().tableData().at(0));
            save(stage.window, folder, prefix + QStringLiteral("delete-record"));
        }
        {
            Stage stage(width);
            // The query view fills the whole window, with no margins.
            auto *layout = new QVBoxLayout(&stage.window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *view = new ui::QueryView(*stage.fixture.controller, &stage.window);
            layout->addWidget(view);
            save(stage.window, folder, prefix + QStringLiteral("query-empty"));
            auto &query = stage.fixture.controller->queryEditor();
            const QString sql = QStringLiteral("SELECT id, code, amount, note\nFROM items\nWHERE "
                                               "qty > 3 AND note <> 'x'\nLIMIT 100");
            QList<QStringList> rows;
            // Sixty rows: ids 1 to 60, codes with a leading zero such as 02101, amounts with ten
            // decimals such as 13.5000000000, and the note NULL when i % 4 is 0. The grid
            // therefore scrolls and shows long numbers and nulls.
            for (int i = 1; i <= 60; ++i)
                rows.append({QString::number(i),
                             QStringLiteral("0%1").arg(2100 + i),
                             QStringLiteral("%1.5000000000").arg(i * 13),
                             i % 4 ? QStringLiteral("note %1").arg(i) : QStringLiteral("NULL")});
            // The session gets the result for this exact SQL text before the query runs, so
            // running it returns that batch.
            stage.fixture.session->reply(
                sql, test::FakeDatabaseSession::batch({"id", "code", "amount", "note"}, rows));
            query.setQueryText(sql);
            // Awaited so the results are in the grid before the grab.
            test::awaitTask(query.executeCurrentQuery());
            save(stage.window, folder, prefix + QStringLiteral("query-results"));
            view->editor()->setFocus();
            view->editor()->moveCursor(QTextCursor::End);
            view->editor()->insertPlainText(QStringLiteral("\nORDER BY co"));
            // After "ORDER BY co" is typed at the end, completion is asked for at the cursor, with
            // the popup anchored at the editor's popup offset mapped into window coordinates.
            // nextSuggestion then moves the highlight off the first entry.
            query.completeWord(
                view->editor()->textCursor().position(),
                view->editor()->mapTo(&stage.window, ui::QueryTextEdit::popupOffset));
            query.nextSuggestion();
            save(stage.window, folder, prefix + QStringLiteral("query-completion"));
            // Suggestions are hidden before the history opens, so the history image holds one
            // popup only.
            query.hideSuggestions();
            query.showQueryHistory();
            save(stage.window, folder, prefix + QStringLiteral("query-history"));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/database");
    QDir().mkpath(folder);
    ui::ThemeApplier theme(app);
    // Light first, then dark; each pass renders the full set with the theme's name as the file
    // prefix.
    theme.apply(core::ThemeController::ThemeMode::light);
    renderAll(folder, QStringLiteral("light"));
    theme.apply(core::ThemeController::ThemeMode::dark);
    renderAll(folder, QStringLiteral("dark"));
    return 0;
}
