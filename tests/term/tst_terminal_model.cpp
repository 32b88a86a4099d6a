// The terminal model fed with bytes, no window: what lands in the cells, where the cursor goes,
// the alternate screen, the scroll-back, resizing and the queue for output that arrives fast.
#include "support/test_main.h"
#include "term/terminal_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using corvane::term::TerminalCell;
using corvane::term::TerminalColor;
using corvane::term::TerminalModel;
using corvane::term::TerminalPosition;

// Lets TerminalColor travel inside a QVariant, which the QTest foreground and background columns
// need.
Q_DECLARE_METATYPE(corvane::term::TerminalColor)

namespace corvane::test {

namespace {

// Builds count lines reading "line N", numbered from first, each ending in CR LF. After they are
// written the cursor rests on an empty line, and the scroll-back counts below depend on that.
QByteArray lines(int first, int count)
{
    QByteArray bytes;
    for (int i = first; i < first + count; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Output of every kind a shell prints: colours, wide and combining characters, characters of
// several bytes, cursor movement, erasing, a scrolling region, long wrapped lines, and far more
// lines than the scroll-back keeps.
QByteArray mixedOutput()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i) {
        // The foreground cycles through 8 indexed colours, then come the number and a reset. A
        // fixed run follows: a two-byte é, two wide CJK characters, e with a combining accent, and
        // a four-byte emoji.
        bytes += "\x1b[3" + QByteArray::number(i % 8) + "m" + QByteArray::number(i)
                 + "\x1b[0m caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 e\xcc\x81 \xf0\x9f\x98\x80";
        // Every 7th line adds 90 letters, more than the 80 columns used below, so it wraps onto a
        // second row.
        if (i % 7 == 0)
            bytes += QByteArray(90, char('a' + i % 26)); // wraps
        // Every 11th line moves back two columns, erases to the end of the line and writes !,
        // cutting the line short.
        if (i % 11 == 0)
            bytes += "\x1b[2D\x1b[K!";
        // Every 97th line sets a scrolling region of rows 2 to 5, line-feeds inside it, resets the
        // region and jumps to row 24.
        if (i % 97 == 0)
            bytes += "\x1b[2;5r\x1b[5;1H\r\nregion\x1b[r\x1b[24;1H";
        bytes += "\r\n";
    }
    // 3000 lines overflow the 500-line history used below. The final text has no CR LF, so it
    // stays on the last screen row.
    return bytes + "\x1b[1;7mlast\x1b[0m";
}

// Everything a reader of the model can see, line by line.
void compareModels(const TerminalModel &actual, const TerminalModel &expected)
{
    // Rows, history size, linesAbove and the cursor are compared first. Then every row is
    // compared, from the oldest history line at minus historySize to the last screen row.
    QCOMPARE(actual.rows(), expected.rows());
    QCOMPARE(actual.linesAbove(), expected.linesAbove());
    QCOMPARE(actual.historySize(), expected.historySize());
    QCOMPARE(actual.cursor(), expected.cursor());
    for (int row = -expected.historySize(); row < expected.rows(); ++row) {
        // QFAIL ends the test, so only the first mismatching row is reported, with both texts.
        if (actual.line(row) != expected.line(row))
            QFAIL(qPrintable(QStringLiteral("row %1: \"%2\" instead of \"%3\"")
                                 .arg(row)
                                 .arg(actual.lineText(row), expected.lineText(row))));
    }
}

} // namespace

// Each test builds its own model with explicit columns and rows, and sometimes a history capacity,
// then drives it only with written or queued bytes.
class TestTerminalModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row writes SGR bytes, then X, and gives the pen expected on that X. 1;31 gives bold
    // with indexed colour 1. 102 is a bright background and maps to index 10, that is 2 + 8. 4:3
    // gives underline style 3.
    void colorsAndAttributes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TerminalColor>("foreground");
        QTest::addColumn<TerminalColor>("background");
        QTest::addColumn<int>("attributes");
        QTest::addColumn<int>("underline");

        const TerminalColor none;
        QTest::newRow("plain") << QByteArray("X") << none << none << 0 << 0;
        QTest::newRow("bold red") << QByteArray("\x1b[1;31mX") << TerminalColor::indexed(1) << none
                                  << int(TerminalCell::Bold) << 0;
        QTest::newRow("bright background")
            << QByteArray("\x1b[102mX") << none << TerminalColor::indexed(10) << 0 << 0;
        QTest::newRow("256 colours")
            << QByteArray("\x1b[38;5;208;48;5;17mX") << TerminalColor::indexed(208)
            << TerminalColor::indexed(17) << 0 << 0;
        QTest::newRow("true colour") << QByteArray("\x1b[38;2;10;20;30mX")
                                     << TerminalColor::rgb(10, 20, 30) << none << 0 << 0;
        // Reset must clear every attribute and colour set before it.
        QTest::newRow("reset clears everything")
            << QByteArray("\x1b[1;3;4;7;31;42m\x1b[0mX") << none << none << 0 << 0;
        QTest::newRow("italic reverse strike")
            << QByteArray("\x1b[3;7;9mX") << none << none
            << int(TerminalCell::Italic | TerminalCell::Reverse | TerminalCell::Strike) << 0;
        // The colon form puts the underline style in a sub-parameter, and the style is kept in its
        // own field, apart from the attribute bits.
        QTest::newRow("underline styles") << QByteArray("\x1b[4:3mX") << none << none << 0 << 3;
        QTest::newRow("default colour after a colour")
            << QByteArray("\x1b[35;45m\x1b[39;49mX") << none << none << 0 << 0;
    }

    void colorsAndAttributes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TerminalColor, foreground);
        QFETCH(TerminalColor, background);
        QFETCH(int, attributes);
        QFETCH(int, underline);

        TerminalModel model(20, 5);
        model.write(bytes);
        // Rows and columns count from 0, so cell (0, 0) is where X was written.
        const TerminalCell cell = model.cell(0, 0);
        QCOMPARE(cell.character, U'X');
        QVERIFY(cell.foreground == foreground);
        QVERIFY(cell.background == background);
        QCOMPARE(int(cell.attributes), attributes);
        QCOMPARE(int(cell.underline), underline);
        // The pen applies to what follows, never to what was already written.
        QVERIFY(model.cell(0, 1).isBlank());
    }

    // Expected positions are {row, column} counted from 0, while the sequences count from 1, so
    // ESC [5;10H lands on {4, 9}.
    void cursorMovement_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TerminalPosition>("cursor");

        QTest::newRow("text advances") << QByteArray("abc") << TerminalPosition{0, 3};
        QTest::newRow("CR LF") << QByteArray("abc\r\nde") << TerminalPosition{1, 2};
        QTest::newRow("absolute") << QByteArray("\x1b[5;10H") << TerminalPosition{4, 9};
        // Starting from {3, 3}: up 2 reaches row 1, right 5 reaches column 8, down 1 reaches row 2
        // and left 2 reaches column 6.
        QTest::newRow("relative") << QByteArray("\x1b[4;4H\x1b[2A\x1b[5C\x1b[1B\x1b[2D")
                                  << TerminalPosition{2, 6};
        // On a 10-row, 40-column screen the furthest cell is {9, 39}.
        QTest::newRow("clamped to the screen")
            << QByteArray("\x1b[99;999H") << TerminalPosition{9, 39};
        // After abc the cursor is at column 3. Two backspaces take it to 1, and the tab moves it
        // to the next stop at 8.
        QTest::newRow("backspace and tab") << QByteArray("abc\b\b\t") << TerminalPosition{0, 8};
        // ESC 7 saves {2, 6}, ESC [H moves home, and ESC 8 restores the saved position.
        QTest::newRow("save and restore") << QByteArray("\x1b[3;7H\x1b"
                                                        "7\x1b[H\x1b"
                                                        "8")
                                          << TerminalPosition{2, 6};
        // On 40 columns the 41st character goes to row 1, column 0, which leaves the cursor at
        // column 1.
        QTest::newRow("wraps at the right edge") << QByteArray(41, 'x') << TerminalPosition{1, 1};
    }

    void cursorMovement()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TerminalPosition, cursor);

        TerminalModel model(40, 10);
        model.write(bytes);
        QCOMPARE(model.cursor().row, cursor.row);
        QCOMPARE(model.cursor().column, cursor.column);
    }

    void cursorVisibility()
    {
        TerminalModel model(20, 5);
        QVERIFY(model.isCursorVisible());
        model.write(QByteArray("\x1b[?25l"));
        QVERIFY(!model.isCursorVisible());
        model.write(QByteArray("\x1b[?25h"));
        QVERIFY(model.isCursorVisible());
    }

    void erase_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("screen");

        // ESC [2;3H puts the cursor on row 1, column 2 counted from 0, the i of ghijkl. Every
        // erase below includes that cell.
        const QByteArray filled = "abcdef\r\nghijkl\r\nmnopqr\x1b[2;3H";
        // lineText omits trailing blank cells, so erasing to the end leaves gh, while erasing to
        // the start blanks g, h and i.
        QTest::newRow("to end of line")
            << filled + "\x1b[K" << QStringList{"abcdef", "gh", "mnopqr"};
        QTest::newRow("to start of line")
            << filled + "\x1b[1K" << QStringList{"abcdef", "   jkl", "mnopqr"};
        QTest::newRow("whole line") << filled + "\x1b[2K" << QStringList{"abcdef", "", "mnopqr"};
        QTest::newRow("to end of screen") << filled + "\x1b[J" << QStringList{"abcdef", "gh", ""};
        QTest::newRow("to start of screen")
            << filled + "\x1b[1J" << QStringList{"", "   jkl", "mnopqr"};
        QTest::newRow("whole screen") << filled + "\x1b[2J" << QStringList{"", "", ""};
        // X blanks 2 cells and moves nothing, @ shifts the rest of the line right, and P pulls it
        // left.
        QTest::newRow("characters")
            << filled + "\x1b[2X" << QStringList{"abcdef", "gh  kl", "mnopqr"};
        QTest::newRow("insert characters")
            << filled + "\x1b[2@" << QStringList{"abcdef", "gh  ijkl", "mnopqr"};
        QTest::newRow("delete characters")
            << filled + "\x1b[2P" << QStringList{"abcdef", "ghkl", "mnopqr"};
        // On a 3-row screen, inserting a line pushes mnopqr off the bottom. Deleting a line pulls
        // it up and leaves an empty last row.
        QTest::newRow("insert line") << filled + "\x1b[L" << QStringList{"abcdef", "", "ghijkl"};
        QTest::newRow("delete line") << filled + "\x1b[M" << QStringList{"abcdef", "mnopqr", ""};
    }

    void erase()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, screen);

        TerminalModel model(10, 3);
        model.write(bytes);
        for (int row = 0; row < screen.size(); ++row)
            QCOMPARE(model.lineText(row), screen.at(row));
    }

    void erasedCellsTakeTheBackgroundColour()
    {
        // Erasing uses the current background, so cleared cells keep colour 4 while their
        // character goes back to NUL.
        TerminalModel model(10, 3);
        model.write(QByteArray("abc\x1b[44m\x1b[2J"));
        // Cell (1, 5) was never written, so its background can only have come from the erase.
        QVERIFY(model.cell(1, 5).background == TerminalColor::indexed(4));
        QCOMPARE(model.cell(0, 0).character, U'\0');
    }

    void scrollingRegion()
    {
        TerminalModel model(10, 6);
        model.write(QByteArray("top\r\n1\r\n2\r\n3\r\n4\r\nbottom"));
        // Rows 2 to 4 scroll; the rows around them stay put and nothing enters the scroll-back.
        model.write(QByteArray("\x1b[2;4r\x1b[4;1H\r\nnew\r\nnewer"));
        // The region holds rows 1 to 3. Two line feeds on its bottom row scrolled it twice, which
        // dropped 1 and 2 and moved 3 up to row 1.
        QCOMPARE(model.lineText(0), QStringLiteral("top"));
        QCOMPARE(model.lineText(1), QStringLiteral("3"));
        QCOMPARE(model.lineText(2), QStringLiteral("new"));
        QCOMPARE(model.lineText(3), QStringLiteral("newer"));
        QCOMPARE(model.lineText(4), QStringLiteral("4"));
        QCOMPARE(model.lineText(5), QStringLiteral("bottom"));
        QCOMPARE(model.historySize(), 0);

        // Reverse index at the top of the region scrolls the region down; its last line goes.
        model.write(QByteArray("\x1b[2;1H\x1bM"));
        // ESC M on row 1 inserts a blank there and shifts 3 and new down. newer falls off row 3,
        // the region's bottom, while row 4 stays untouched.
        QCOMPARE(model.lineText(1), QString());
        QCOMPARE(model.lineText(2), QStringLiteral("3"));
        QCOMPARE(model.lineText(3), QStringLiteral("new"));
        QCOMPARE(model.lineText(4), QStringLiteral("4"));
        QCOMPARE(model.lineText(5), QStringLiteral("bottom"));
    }

    void linesScrolledOffTheScreenEnterTheScrollback()
    {
        TerminalModel model(20, 3);
        model.write(lines(0, 5));
        // Five lines and the empty line the cursor sits on: three went up.
        QCOMPARE(model.historySize(), 3);
        // Negative rows index the scroll-back: -1 is the newest history line and -historySize the
        // oldest.
        QCOMPARE(model.lineText(-3), QStringLiteral("line 0"));
        QCOMPARE(model.lineText(-1), QStringLiteral("line 2"));
        QCOMPARE(model.lineText(0), QStringLiteral("line 3"));
        // linesAbove equals historySize here only because nothing has been dropped; the bounded
        // test shows the two diverge.
        QCOMPARE(model.linesAbove(), 3);
    }

    // Every cell a row shows is still there, the same, once the row has scrolled off.
    void linesKeepEveryCellInTheScrollback()
    {
        // The rows mix colours, underline style, reverse, strike, wide and combining characters,
        // and one row is empty.
        TerminalModel model(40, 6);
        model.write(QByteArray("\x1b[1;31;44mred on blue\x1b[0m plain \xe6\xbc\xa2 e\xcc\x81!\r\n"
                               "\x1b[42mgreen to the end\x1b[K\x1b[0m\r\n"
                               "\x1b[38;2;1;2;3mrgb\x1b[0m \x1b[4:3;7mcurly\x1b[0m caf\xc3\xa9\r\n"
                               "\r\n"
                               "\xf0\x9f\x98\x80 \x1b[9;38;5;208mstruck\x1b[0m"));
        // The screen rows are copied before scrolling so they can be compared afterwards.
        std::vector<corvane::term::TerminalLine> shown;
        for (int row = 0; row < 5; ++row)
            shown.push_back(model.line(row));
        const qint64 above = model.linesAbove();
        // One line feed per row pushes every shown row into the history.
        model.write(QByteArray("\r\n").repeated(model.rows()));

        // The growth of linesAbove gives the number of rows scrolled, so the old screen row r now
        // sits at r minus that number.
        const qint64 scrolled = model.linesAbove() - above;
        QVERIFY(scrolled >= 5);
        for (int row = 0; row < 5; ++row) {
            corvane::term::TerminalLine expected = shown[size_t(row)];
            // Trailing cells that isBlank reports are trimmed from the copy before it is compared
            // with the history line.
            while (!expected.empty() && expected.back().isBlank())
                expected.pop_back();
            const int now = row - int(scrolled);
            QCOMPARE(model.line(now), expected);
            // Past a line's stored end, cell() must read as a default TerminalCell, so a trimmed
            // line still answers for every column.
            for (int column = 0; column < model.columns(); ++column) {
                const TerminalCell cell
                    = column < int(expected.size()) ? expected[size_t(column)] : TerminalCell{};
                if (!(model.cell(now, column) == cell))
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
            }
        }
    }

    void scrollbackIsBounded_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("written");

        // 400 lines overflow a capacity of 50. The default row writes 10,500 to overflow a
        // capacity of at least 10,000.
        QTest::newRow("small") << 50 << 400;
        QTest::newRow("default") << int(TerminalModel::defaultScrollbackLines) << 10'500;
    }

    void scrollbackIsBounded()
    {
        QFETCH(int, capacity);
        QFETCH(int, written);

        TerminalModel model(20, 4, capacity);
        // This check only applies when the requested capacity is itself 10,000 or more.
        QVERIFY(model.historyCapacity() >= 10'000 || capacity < 10'000);
        model.write(lines(0, written));
        QCOMPARE(model.historySize(), capacity);
        // The oldest lines went; the ones kept are the newest, in order.
        const int screenLines = 3; // the fourth row holds the cursor
        const int oldestKept = written - screenLines - capacity;
        QCOMPARE(model.lineText(-capacity), QStringLiteral("line %1").arg(oldestKept));
        QCOMPARE(model.lineText(-1), QStringLiteral("line %1").arg(written - screenLines - 1));
        // linesAbove counts every line that ever scrolled off, 397 here, including those already
        // dropped.
        QCOMPARE(model.linesAbove(), qint64(written - screenLines));
    }

    void defaultScrollbackHoldsTenThousandLines()
    {
        // A default model must be 132 columns by 43 rows, with room for at least 10,000 history
        // lines.
        TerminalModel model;
        QVERIFY(model.historyCapacity() >= 10'000);
        QCOMPARE(model.columns(), 132);
        QCOMPARE(model.rows(), 43);
    }

    void altScreen()
    {
        TerminalModel model(20, 4);
        QSignalSpy switched(&model, &TerminalModel::altScreenChanged);
        model.write(QByteArray("shell$ less\r\n"));
        const TerminalPosition cursorBefore = model.cursor();

        // Mode 1049 switches to a blank alternate screen.
        model.write(QByteArray("\x1b[?1049h"));
        QVERIFY(model.isAltScreen());
        QCOMPARE(model.lineText(0), QString());
        model.write(lines(0, 10));
        QCOMPARE(model.historySize(), 0); // full-screen programs leave no scroll-back behind

        // Leaving restores the normal screen's text and the cursor position it had on entry.
        model.write(QByteArray("\x1b[?1049l"));
        QVERIFY(!model.isAltScreen());
        QCOMPARE(model.lineText(0), QStringLiteral("shell$ less"));
        QCOMPARE(model.cursor().row, cursorBefore.row);
        QCOMPARE(model.cursor().column, cursorBefore.column);
        // altScreenChanged fires once per switch and carries the new state.
        QCOMPARE(switched.size(), 2);
        QCOMPARE(switched.at(0).at(0).toBool(), true);
        QCOMPARE(switched.at(1).at(0).toBool(), false);
    }

    void clearAltScreen()
    {
        TerminalModel model(20, 4);
        model.write(QByteArray("prompt"));
        model.write(QByteArray("\x1b[?1049h\x1b[2;3Hfull screen"));
        // clearAltScreen empties every row and moves the cursor to {0, 0}, but only while the
        // alternate screen is showing, as the end of this test checks.
        model.clearAltScreen();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(model.lineText(row), QString());
        QCOMPARE(model.cursor().row, 0);
        QCOMPARE(model.cursor().column, 0);

        // Clearing it while the normal screen shows leaves the normal screen alone.
        model.write(QByteArray("again\x1b[?1049l"));
        model.clearAltScreen();
        QCOMPARE(model.lineText(0), QStringLiteral("prompt"));
    }

    void utf8SplitAcrossWrites_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QString>("text");

        // Each row splits a multi-byte character at a different byte boundary across writes. The
        // partial bytes must be carried into the next write rather than turning into replacement
        // characters.
        const QByteArray euro = "\xe2\x82\xac";
        const QByteArray smile = "\xf0\x9f\x98\x80";
        QTest::newRow("whole") << QList<QByteArray>{"a" + euro + "b"} << QStringLiteral("a€b");
        QTest::newRow("after the first byte")
            << QList<QByteArray>{"a" + euro.left(1), euro.mid(1) + "b"} << QStringLiteral("a€b");
        QTest::newRow("before the last byte")
            << QList<QByteArray>{"a" + euro.left(2), euro.mid(2) + "b"} << QStringLiteral("a€b");
        QTest::newRow("four bytes, one write each")
            << QList<QByteArray>{smile.mid(0, 1), smile.mid(1, 1), smile.mid(2, 1), smile.mid(3, 1)}
            << QStringLiteral("😀");
        // The middle write finishes one é and starts the next.
        QTest::newRow("two characters split twice")
            << QList<QByteArray>{"\xc3", "\xa9\xc3", "\xa9"} << QStringLiteral("éé");
    }

    void utf8SplitAcrossWrites()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QString, text);

        TerminalModel model(20, 3);
        for (const QByteArray &bytes : std::as_const(writes))
            model.write(bytes);
        QCOMPARE(model.lineText(0), text);
        QVERIFY(!model.lineText(0).contains(QChar::ReplacementCharacter));

        // The same through the queue the shell's output takes.
        TerminalModel queued(20, 3);
        for (const QByteArray &bytes : std::as_const(writes))
            queued.enqueue(bytes);
        // QTRY_COMPARE spins the event loop, which is where enqueued bytes get parsed.
        QTRY_COMPARE(queued.lineText(0), text);
    }

    void wideAndCombiningCharacters()
    {
        TerminalModel model(20, 3);
        model.write(QByteArray("\xe6\xbc\xa2x e\xcc\x81!"));
        // The wide character takes two cells: the first reports width 2 and its continuation cell
        // width 0.
        QCOMPARE(model.cell(0, 0).character, U'漢');
        QCOMPARE(model.cell(0, 0).width(), 2);
        QCOMPARE(model.cell(0, 1).width(), 0);
        QCOMPARE(model.cell(0, 2).character, U'x');
        // The combining accent is stored as the base cell's mark, so e with its accent takes one
        // cell and ! lands in column 5.
        QCOMPARE(model.cell(0, 4).character, U'e');
        QCOMPARE(model.cell(0, 4).mark, U'\u0301');
        QCOMPARE(model.cell(0, 5).character, U'!');
        QCOMPARE(model.lineText(0), QStringLiteral("漢x e\u0301!"));

        // Writing over half of the wide character leaves no half glyph behind.
        model.write(QByteArray("\x1b[1;2Hy"));
        // The orphaned left half, column 0, becomes an empty cell of width 1.
        QCOMPARE(model.cell(0, 0).character, U'\0');
        QCOMPARE(model.cell(0, 0).width(), 1);
        QCOMPARE(model.cell(0, 1).character, U'y');
    }

    void resize()
    {
        // This resize takes four arguments. sizeChanged passes back the last two exactly as given.
        TerminalModel model(20, 6);
        QSignalSpy sizes(&model, &TerminalModel::sizeChanged);
        model.write(lines(0, 6).chopped(2)); // six lines, the cursor on the last

        // Shrinking keeps the cursor's line: the lines above it go to the scroll-back.
        model.resize(10, 3, 100, 60);
        QCOMPARE(model.columns(), 10);
        QCOMPARE(model.rows(), 3);
        QCOMPARE(model.historySize(), 3);
        QCOMPARE(model.lineText(2), QStringLiteral("line 5"));
        QCOMPARE(model.cursor().row, 2);
        QCOMPARE(model.lineText(-1), QStringLiteral("line 2"));

        // Growing brings them back.
        model.resize(30, 5, 300, 100);
        QCOMPARE(model.historySize(), 1);
        QCOMPARE(model.lineText(0), QStringLiteral("line 1"));
        QCOMPARE(model.lineText(4), QStringLiteral("line 5"));
        QCOMPARE(model.cursor().row, 4);

        // Text written now uses the new width.
        model.write(QByteArray("\r\n") + QByteArray(30, 'w'));
        QCOMPARE(model.lineText(4), QString(30, QLatin1Char('w')));

        model.resize(30, 5, 300, 100); // unchanged: no hook call
        QCOMPARE(sizes.size(), 2);
        // Each emission carries the four resize arguments as given, and the repeated call above
        // added none.
        QCOMPARE(sizes.at(0), (QVariantList{10, 3, 100, 60}));
        QCOMPARE(sizes.at(1), (QVariantList{30, 5, 300, 100}));
    }

    void resizeWhileOnTheAltScreen()
    {
        // A prompt at the bottom, then a full-screen program whose window shrinks and grows.
        TerminalModel model(40, 30);
        // 29 lines and then the prompt fill all 30 rows, with the cursor after the prompt on row
        // 29.
        model.write(lines(0, 29) + "prompt$ vim");
        model.write(QByteArray("\x1b[?1049hfull screen"));
        model.resize(40, 10);
        model.write(QByteArray("\x1b[?1049l"));
        QCOMPARE(model.lineText(9), QStringLiteral("prompt$ vim"));
        QCOMPARE(model.lineText(-1), QStringLiteral("line 19"));
        // Writing X shows the restored cursor sits right after the prompt, not where the alternate
        // screen left it.
        model.write(QByteArray("X"));
        QCOMPARE(model.lineText(9), QStringLiteral("prompt$ vimX"));

        model.write(QByteArray("\x1b[?1049h"));
        model.resize(30, 20);
        model.write(QByteArray("\x1b[?1049l"));
        model.write(QByteArray("Y"));
        // After growing to 30 by 20 on the alternate screen, the prompt and cursor stay on row 9
        // of the normal screen.
        QCOMPARE(model.lineText(9), QStringLiteral("prompt$ vimXY"));
        QCOMPARE(model.cursor().row, 9);
        QCOMPARE(model.rows(), 20);
    }

    void queuedOutputIsInterpretedInOrderLater()
    {
        TerminalModel model(20, 3);
        QSignalSpy changed(&model, &TerminalModel::contentChanged);
        // enqueue defers parsing to the event loop, so nothing shows yet and queuedBytes counts 4
        // + 4 bytes.
        model.enqueue("one ");
        model.enqueue("two ");
        QCOMPARE(model.lineText(0), QString()); // not before the event loop runs
        QCOMPARE(model.queuedBytes(), 8);
        // A direct write goes after what is already queued.
        model.write(QByteArray("three"));
        QTRY_COMPARE(model.lineText(0), QStringLiteral("one two three"));
        QCOMPARE(model.queuedBytes(), 0);
        QVERIFY(changed.size() >= 1);

        model.enqueue("\r\nfour");
        // flush parses everything queued at once, so the check below needs no wait.
        model.flush();
        QCOMPARE(model.lineText(1), QStringLiteral("four"));
        // With nothing queued, a write is interpreted at once.
        model.write(QByteArray("!"));
        QCOMPARE(model.lineText(1), QStringLiteral("four!"));
    }

    void outputInPiecesEndsLikeOutputAtOnce_data()
    {
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("queued");

        // Sizes that cut escape sequences and characters of several bytes everywhere, and
        // pieces larger than what the parser takes at a time.
        for (const int piece : {1, 3, 1000, 40'000}) {
            // Each piece size runs both through the queue and through direct writes.
            QTest::addRow("queued %d", piece) << piece << true;
            QTest::addRow("written %d", piece) << piece << false;
        }
    }

    // The model fed everything in one write is the reference. The pieced model must match it in
    // every row, in history size, in linesAbove and in the cursor.
    void outputInPiecesEndsLikeOutputAtOnce()
    {
        QFETCH(int, piece);
        QFETCH(bool, queued);

        const QByteArray bytes = mixedOutput();
        TerminalModel whole(80, 24, 500);
        whole.write(bytes);
        // The 3000 lines overflow the 500-line history, so history trimming is compared too.
        QCOMPARE(whole.historySize(), 500);
        QCOMPARE(whole.lineText(23), QStringLiteral("last"));

        TerminalModel pieces(80, 24, 500);
        for (qsizetype offset = 0; offset < bytes.size(); offset += piece) {
            if (queued)
                pieces.enqueue(bytes.mid(offset, piece));
            else
                pieces.write(bytes.mid(offset, piece));
        }
        // Waits up to a minute for any queued pieces to be parsed before comparing.
        QTRY_COMPARE_WITH_TIMEOUT(pieces.queuedBytes(), 0, 60000);
        compareModels(pieces, whole);
    }

    void readersSeeTheOutputOnlyOnTheModelsThread()
    {
        // However far the parser has got, what a reader sees changes only when the event loop
        // of the model's thread runs: a paint or a selection never sees the cells move.
        TerminalModel model(80, 24, 1000);
        model.write(QByteArray("prompt$ "));
        const QByteArray bytes = lines(0, 20'000);
        model.enqueue(bytes);
        QSignalSpy shrunk(&model, &TerminalModel::queueShrunk);
        // The sleep blocks this thread's event loop, so nothing may show yet even if parsing ran
        // meanwhile.
        QThread::msleep(200);
        // lineText omits the prompt's trailing space.
        QCOMPARE(model.lineText(0), QStringLiteral("prompt$"));
        QCOMPARE(model.historySize(), 0);
        // To a reader the whole queue still counts as unread.
        QCOMPARE(model.queuedBytes(), bytes.size());

        QTRY_COMPARE_WITH_TIMEOUT(model.queuedBytes(), 0, 60000);
        // The last queueShrunk reports the bytes still queued, which is 0 once drained.
        QCOMPARE(shrunk.constLast().at(0).toLongLong(), 0);
        QCOMPARE(model.lineText(-1000), QStringLiteral("line 18977"));
        QCOMPARE(model.lineText(22), QStringLiteral("line 19999"));
    }

    void largeQueuedOutputIsInterpretedCompletely()
    {
        TerminalModel model(80, 24, 100'000);
        const QByteArray bytes = lines(0, 50'000);
        // Pieces of 32 KiB cut lines at arbitrary points.
        for (qsizetype offset = 0; offset < bytes.size(); offset += 32 * 1024)
            model.enqueue(bytes.mid(offset, 32 * 1024));
        QTRY_COMPARE_WITH_TIMEOUT(model.queuedBytes(), 0, 60000);
        QCOMPARE(model.lineText(-1), QStringLiteral("line 49976"));
        QCOMPARE(model.lineText(22), QStringLiteral("line 49999"));
        QCOMPARE(model.historySize(), 49'977);
    }
};

} // namespace corvane::test

// The moc file included after this line carries the meta-object code that a Q_OBJECT class defined
// in a .cpp file needs.
CORVANE_TEST_MAIN(corvane::test::TestTerminalModel)
#include "tst_terminal_model.moc"
