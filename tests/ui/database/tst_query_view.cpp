// The SQL editor's view, offscreen, over a controller on a fake server: the completion popup
// and its keys, the line numbers following the scroll, the highlighting colours, the results
// grid and its empty state, the history sheet and names for every control.
#include "core/database/editing_fixture.h"
#include "core/database/query_editor.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/database/line_number_gutter.h"
#include "ui/database/query_history_sheet.h"
#include "ui/database/query_results_model.h"
#include "ui/database/query_text_edit.h"
#include "ui/database/query_view.h"
#include "ui/database/sql_highlighter.h"
#include "ui/database/suggestion_popup.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

using namespace corvane;

namespace corvane::test {

namespace {

// Each test builds its own stage: a shown 1100 by 760 window whose only child is a QueryView over
// the fixture's controller, laid out with no margins so the view fills the window.
struct QueryStage
{
    // The fixture opens its items before the view is built over its controller. The window then
    // has to be exposed before later visibility checks, coordinate mapping and mouse clicks can
    // work.
    QueryStage()
    {
        window.resize(1100, 760);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        fixture.openItems();
        view = new ui::QueryView(*fixture.controller, &window);
        layout->addWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // This returns the core query editor that the view reflects. Tests drive it directly, for
    // example with setQueryText, and then check that the widgets follow.
    core::QueryEditor &query() { return fixture.controller->queryEditor(); }

    // keyClicks sends each character as a key press and release to the editor widget, so the text
    // goes through the editor's own key handling, unlike setQueryText.
    void type(const QString &text) { QTest::keyClicks(view->editor(), text); }

    // The texts are read from the core query editor's suggestions, not from the popup's list.
    // Tests can therefore compare the model with what the list widget shows.
    QStringList popupTexts() const
    {
        QStringList texts;
        for (const auto &entry : fixture.controller->queryEditor().suggestions())
            texts.append(entry.text);
        return texts;
    }

    EditingFixture fixture;
    QWidget window;
    ui::QueryView *view = nullptr;
};

// Finds the block that holds the absolute position and turns the position into an offset inside
// that block. It then returns the foreground of the first format range on the block's layout that
// covers the offset. For a one-line text, position 13 is offset 13. When no range covers it, a
// default, invalid QColor comes back.
QColor colourAt(ui::QueryTextEdit *editor, int position)
{
    const QTextBlock block = editor->document()->findBlock(position);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        const int at = position - block.position();
        // The range is half-open: start 7 with length 5 covers offsets 7 to 11, but not 12.
        if (at >= range.start && at < range.start + range.length)
            return range.format.foreground().color();
    }
    return {};
}

} // namespace

// Qt Test runs each private slot as a test. initTestCase runs once before the others, and a slot
// named x_data supplies the rows that slot x is run with.
class TestQueryView final : public QObject
{
    Q_OBJECT

    // The widgets read their colours from the application's theme.
    std::unique_ptr<ui::ThemeApplier> m_theme;

private Q_SLOTS:
    // The applier is kept in m_theme for the whole run so that its dark colours stay applied while
    // every test builds its widgets.
    void initTestCase()
    {
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
        m_theme->apply(core::ThemeController::ThemeMode::dark);
    }

    // Typing sel and the left Control key offers SELECT first; the arrows wrap both ways;
    // Enter puts the entry in place of the word.
    void completionPopupKeys()
    {
        QueryStage stage;
        stage.view->editor()->setFocus();
        stage.type(QStringLiteral("sel"));
        QVERIFY(!stage.view->popup()->isVisible()); // typing alone opens nothing
        // The popup appears asynchronously after the key, so QTRY_VERIFY polls until it shows or
        // the default timeout passes.
        QTest::keyClick(stage.view->editor(), Qt::Key_Control);
        QTRY_VERIFY(stage.view->popup()->isVisible());
        QCOMPARE(stage.popupTexts().first(), QStringLiteral("SELECT"));
        // The list widget has one row per suggestion in the core editor, so nothing is dropped or
        // added on the way to the popup.
        QCOMPARE(stage.view->popup()->list()->count(), stage.popupTexts().size());
        // The expected position is the editor's popupOffset mapped into the view's coordinates,
        // not into screen coordinates.
        QCOMPARE(stage.view->popup()->pos(),
                 stage.view->editor()->mapTo(stage.view, ui::QueryTextEdit::popupOffset));

        // With one entry Down and Up both come back to it; use the empty word's ten entries.
        stage.query().hideSuggestions();
        // The popup was hidden first because, while it is open, it takes the keys, as the Escape
        // check below shows. This Backspace therefore reaches the editor and empties it.
        stage.view->editor()->selectAll();
        QTest::keyClick(stage.view->editor(), Qt::Key_Backspace);
        QTest::keyClick(stage.view->editor(), Qt::Key_Control);
        QTRY_VERIFY(stage.view->popup()->isVisible());
        QCOMPARE(stage.popupTexts().size(), 10);
        // Starting at index 0 of 10, Up wraps to 9. Down from 9 wraps back to 0, and another Down
        // moves on to 1.
        QTest::keyClick(stage.view->editor(), Qt::Key_Up);
        QCOMPARE(stage.query().selectedSuggestionIndex(), 9);
        // The list's current row mirrors the core editor's selected index, so the highlight
        // follows the keys.
        QCOMPARE(stage.view->popup()->list()->currentRow(), 9);
        QTest::keyClick(stage.view->editor(), Qt::Key_Down);
        QCOMPARE(stage.query().selectedSuggestionIndex(), 0);
        QTest::keyClick(stage.view->editor(), Qt::Key_Down);
        QCOMPARE(stage.query().selectedSuggestionIndex(), 1);
        QTest::keyClick(stage.view->editor(), Qt::Key_Escape);
        QVERIFY(!stage.view->popup()->isVisible());
        QCOMPARE(stage.view->editor()->toPlainText(), QString()); // keys went to the popup

        stage.type(QStringLiteral("sel"));
        QTest::keyClick(stage.view->editor(), Qt::Key_Control);
        QTRY_VERIFY(stage.view->popup()->isVisible());
        // Return takes the selected entry, index 0, which is SELECT, and it replaces the typed
        // word "sel" in both the widget and the core text.
        QTest::keyClick(stage.view->editor(), Qt::Key_Return);
        QCOMPARE(stage.view->editor()->toPlainText(), QStringLiteral("SELECT"));
        QCOMPARE(stage.query().queryText(), QStringLiteral("SELECT"));
        // 6 is the length of "SELECT", so the cursor sits just after the inserted word.
        QCOMPARE(stage.view->editor()->textCursor().position(), 6);
        QVERIFY(!stage.view->popup()->isVisible());
        // With the popup closed the keys reach the editor as usual.
        QTest::keyClick(stage.view->editor(), Qt::Key_Return);
        // This second Return inserts a newline, so the text "SELECT" becomes two lines.
        QCOMPARE(stage.query().queryLineCount(), 2);
    }

    // The fake server answers the exact SHOW COLUMNS statement for users with two rows. The alias
    // u in the typed text has to be resolved to users for that reply to be used.
    void dotListsTheAliasedTablesColumns()
    {
        QueryStage stage;
        // The reply is registered before any typing, so the column lookup started by the dot finds
        // it.
        stage.fixture.session->reply(
            QStringLiteral("SHOW COLUMNS FROM `users`"),
            FakeDatabaseSession::batch({"Field", "Type"}, {{"id", "int"}, {"email", "text"}}));
        stage.view->editor()->setFocus();
        stage.type(QStringLiteral("SELECT * FROM users u WHERE u"));
        // The period goes in as its own key press. The next check shows it still lands in the text
        // while it opens the popup.
        QTest::keyClick(stage.view->editor(), Qt::Key_Period);
        QCOMPARE(stage.query().queryText(), QStringLiteral("SELECT * FROM users u WHERE u."));
        QTRY_VERIFY(stage.view->popup()->isVisible());
        // The entries keep the server's row order: id, then email.
        QCOMPARE(stage.popupTexts(), (QStringList{"id", "email"}));
        // The click lands at the centre of row 1, which is email, in the list's viewport. The
        // chosen name is appended right after "u.".
        QTest::mouseClick(stage.view->popup()->list()->viewport(),
                          Qt::LeftButton,
                          {},
                          stage.view->popup()
                              ->list()
                              ->visualItemRect(stage.view->popup()->list()->item(1))
                              .center());
        QCOMPARE(stage.query().queryText(), QStringLiteral("SELECT * FROM users u WHERE u.email"));
    }

    // One more number than lines, each level with its line, moving with the editor's scroll.
    void gutterFollowsTheScroll()
    {
        QueryStage stage;
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines.append(QStringLiteral("SELECT %1").arg(i));
        // Three short lines give lineCount 3 and four number positions, before any scrolling is
        // possible.
        stage.query().setQueryText(QStringLiteral("SELECT 1\nFROM t\nWHERE 1"));
        QCOMPARE(stage.view->gutter()->lineCount(), 3);
        QCOMPARE(stage.view->gutter()->numberPositions().size(), 4);

        // Sixty lines are enough to make the editor scroll, and they give 61 positions. Indices 0
        // to 59 sit with the lines, and index 60 is the extra number.
        stage.query().setQueryText(lines.join(QLatin1Char('\n')));
        QScrollBar *scroll = stage.view->editor()->verticalScrollBar();
        scroll->setValue(0);
        // The short wait lets the scroll events be processed and the gutter update before its
        // positions are read.
        QTest::qWait(20);
        const auto before = stage.view->gutter()->numberPositions();
        QCOMPARE(before.size(), 61);
        // The viewport's top-left corner is mapped through global coordinates into the gutter's
        // coordinates. This is the same space that numberPositions' y values use.
        const int editorTop
            = stage.view->gutter()
                  ->mapFromGlobal(stage.view->editor()->viewport()->mapToGlobal(QPoint(0, 0)))
                  .y();
        // At scroll 0, the first number sits at the viewport's top plus the editor's first line
        // top.
        QCOMPARE(before.at(0).second, editorTop + stage.view->editor()->lineTops().at(0));
        // A maximum above 10 makes sure that setValue(10) really moves the view.
        QVERIFY(scroll->maximum() > 10);
        scroll->setValue(10);
        QTest::qWait(20);
        const auto after = stage.view->gutter()->numberPositions();
        const int shift = before.at(0).second - after.at(0).second;
        QVERIFY(shift > 0);
        for (int i : {1, 30, 59})
            QCOMPARE(before.at(i).second - after.at(i).second, shift);
    }

    // Each position is an offset into the text that highlighting() sets. The comment below writes
    // FROM in capitals, but that text uses lower-case "from".
    void highlighting_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("colour");
        // SELECT count(id), 'x' FROM t WHERE n = 42
        QTest::newRow("keyword") << 0 << ui::SqlHighlighter::keywordColor;
        // Offset 7 is the c of count.
        QTest::newRow("function") << 7 << ui::SqlHighlighter::functionColor;
        // Offset 13 is the i of id inside the brackets.
        QTest::newRow("plain name") << 13 << ui::SqlHighlighter::baseColor;
        // Offset 19 is the x between the quotes, so the string colour covers the inside of the
        // literal.
        QTest::newRow("string") << 19 << ui::SqlHighlighter::stringColor;
        // Offset 23 is the r of the lower-case "from", so keywords are matched without regard to
        // case.
        QTest::newRow("lower-case keyword") << 23 << ui::SqlHighlighter::keywordColor;
        // Offset 40 is the final 2 of 42.
        QTest::newRow("number") << 40 << ui::SqlHighlighter::numberColor;
    }

    void highlighting()
    {
        QFETCH(int, position);
        QFETCH(QColor, colour);
        QueryStage stage;
        stage.query().setQueryText(QStringLiteral("SELECT count(id), 'x' from t WHERE n = 42"));
        // The colour is read straight after setQueryText, with no wait, so the formats are already
        // in place by then.
        QCOMPARE(colourAt(stage.view->editor(), position), colour);
    }

    void resultsGridAndEmptyState()
    {
        QueryStage stage;
        // Before any run, the label reads 0 rows and the empty state is shown instead of the grid.
        QCOMPARE(stage.view->rowCountLabel()->text(), QStringLiteral("0 rows returned"));
        QVERIFY(stage.view->emptyResults()->isVisible());
        QCOMPARE(stage.view->emptyResults()->message(),
                 QStringLiteral("Run a query to see results"));
        const QString sql = QStringLiteral("SELECT id, code, note FROM items");
        // The fake answers only this exact SQL text, so the text set in the editor has to match it
        // character for character.
        stage.fixture.session->reply(
            sql,
            FakeDatabaseSession::batch({"id", "code", "note"},
                                       {{"1", "02134", "NULL"}, {"2", "00000", "two"}}));
        stage.query().setQueryText(sql);
        // The run button executes the editor's current text. The result arrives asynchronously,
        // hence QTRY_COMPARE on the label.
        QTest::mouseClick(stage.view->runButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.view->rowCountLabel()->text(), QStringLiteral("2 rows returned"));
        QVERIFY(stage.view->resultsView()->isVisible());
        auto *model = stage.view->resultsModel();
        // There are four columns for a three-column result, because column 0 is the row number
        // headed "#". That moves code to header 2, and data row 1 shows 2 in column 0.
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("code"));
        QCOMPARE(model->data(model->index(1, 0)).toInt(), 2);
        // "02134" keeps its leading zero, so values are shown as text, not as numbers.
        QCOMPARE(model->data(model->index(0, 2)).toString(), QStringLiteral("02134"));
        QCOMPARE(model->data(model->index(0, 3)).toString(), QStringLiteral("NULL"));
        // The cell text NULL is set in italics.
        QVERIFY(model->data(model->index(0, 3), Qt::FontRole).value<QFont>().italic());
        // Index 1 is the first result column, id, which gets a width of 150.
        QCOMPARE(stage.view->resultsView()->columnWidth(1), 150);

        // The same model pointer is checked after New Query, so the view clears its one model
        // instead of replacing it.
        QTest::mouseClick(stage.view->newQueryButton(), Qt::LeftButton);
        QCOMPARE(stage.view->editor()->toPlainText(), QString());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(stage.view->emptyResults()->isVisible());
    }

    // A large result fills the grid with its first rows, then adds the rest at the end.
    void largeResultGrowsTheGrid()
    {
        QueryStage stage;
        // 3000 rows is more than firstRows, so the result arrives in two steps.
        QList<QStringList> rows;
        for (int i = 1; i <= 3000; ++i)
            rows.append({QString::number(i), QStringLiteral("label %1").arg(i)});
        const QString sql = QStringLiteral("SELECT id, label FROM big");
        stage.fixture.session->reply(sql, FakeDatabaseSession::batch({"id", "label"}, rows));
        auto *model = stage.view->resultsModel();
        QList<int> resets;
        // Each reset records the row count at that moment. A single entry equal to firstRows means
        // that the first fill is a reset and nothing resets again afterwards.
        connect(model, &QAbstractItemModel::modelReset, this, [&] {
            resets.append(model->rowCount());
        });
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        awaitTask(stage.query().executeQuery(sql));
        QCOMPARE(resets, QList<int>{int(core::QueryEditor::firstRows)});
        QCOMPARE(inserted.size(), 1);
        // The rowsInserted arguments are parent, first and last. This one insert covers rows
        // firstRows through 2999, which is the rest of the 3000.
        QCOMPARE(inserted.first().at(1).toInt(), int(core::QueryEditor::firstRows));
        QCOMPARE(inserted.first().at(2).toInt(), 2999);
        QCOMPARE(model->rowCount(), 3000);
        // Column 2 holds label, because column 0 is the row number. Row 2999 is the 3000th row.
        QCOMPARE(model->data(model->index(2999, 2)).toString(), QStringLiteral("label 3000"));
        QCOMPARE(stage.view->rowCountLabel()->text(), QStringLiteral("3000 rows returned"));
    }

    void formatButtonRewritesTheText()
    {
        QueryStage stage;
        stage.query().setQueryText(QStringLiteral("SELECT a,b FROM t WHERE s = 'x,y'"));
        QTest::mouseClick(stage.view->formatButton(), Qt::LeftButton);
        // The comma inside 'x,y' is left alone. FROM and WHERE start new lines, and each line
        // keeps a trailing space before its newline.
        QCOMPARE(stage.view->editor()->toPlainText(),
                 QStringLiteral("SELECT a, b \nFROM t \nWHERE s = 'x,y'"));
    }

    // Deleting keeps the sheet open with what is left; tapping an entry puts it in the editor.
    void historySheet()
    {
        QueryStage stage;
        // Each query gets its reply before it runs. Both runs are awaited so that both land in the
        // history.
        for (const char *sql : {"SELECT 1", "SELECT 2"}) {
            stage.fixture.session->reply(QString::fromLatin1(sql), QStringLiteral("1\n1\n"));
            awaitTask(stage.query().executeQuery(QString::fromLatin1(sql)));
        }
        QTest::mouseClick(stage.view->historyButton(), Qt::LeftButton);
        // The sheet does not exist until the button is pressed, so the pointer is checked for null
        // before its visibility.
        QTRY_VERIFY(stage.view->historySheet() && stage.view->historySheet()->isVisible());
        auto *sheet = stage.view->historySheet();
        QCOMPARE(unnamedButtons(*sheet).join(","), QString());
        QCOMPARE(sheet->list()->count(), 2);
        // The newest query comes first. Its SQL is kept in the item's UserRole data.
        QCOMPARE(sheet->list()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("SELECT 2"));
        // The delete control is found by object name inside the widget set on the first row.
        auto *remove = sheet->list()
                           ->itemWidget(sheet->list()->item(0))
                           ->findChild<QAbstractButton *>(QStringLiteral("deleteButton"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(sheet->list()->count(), 1);
        QVERIFY(sheet->isVisible());
        // The deletion reaches the core history as well as the list, leaving only SELECT 1.
        QCOMPARE(stage.query().queryHistory(), QStringList{"SELECT 1"});

        QTest::mouseClick(sheet->list()->viewport(),
                          Qt::LeftButton,
                          {},
                          sheet->list()->visualItemRect(sheet->list()->item(0)).center());
        // Choosing an entry closes the sheet: historySheet() returns null again, and the entry's
        // SQL is in the editor.
        QTRY_VERIFY(!stage.view->historySheet());
        QCOMPARE(stage.view->editor()->toPlainText(), QStringLiteral("SELECT 1"));
    }

    void everyControlHasAName()
    {
        QueryStage stage;
        // An empty join means that no button in the view is missing a name.
        QCOMPARE(unnamedButtons(*stage.view).join(","), QString());
        QCOMPARE(stage.view->editor()->accessibleName(), QStringLiteral("SQL query"));
        QCOMPARE(stage.view->resultsView()->accessibleName(), QStringLiteral("Results"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestQueryView)

#include "tst_query_view.moc"
