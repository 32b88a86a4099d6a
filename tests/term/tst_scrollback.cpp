// The scroll-back on its own: lines of every look come back cell for cell from their packed
// form, and handing lines from one scroll-back to another keeps the newest, in order.
#include "support/test_main.h"
#include "term/scrollback.h"

#include <QTest>

#include <deque>

using corvane::term::Scrollback;
using corvane::term::TerminalCell;
using corvane::term::TerminalColor;
using corvane::term::TerminalLine;

Q_DECLARE_METATYPE(corvane::term::TerminalLine)

namespace corvane::test {

namespace {

// Appends text to a line, every cell in the look of pen; a wide character is followed by its
// tail cell, as the emulator writes it.
void append(TerminalLine &line, const std::u32string &text, TerminalCell pen = {})
{
    for (const char32_t character : text) {
        TerminalCell cell = pen;
        cell.character = character;
        const bool wide
            = character == U'\u6f22' || character == U'\u5b57' || character == U'\U0001F600';
        if (wide)
            cell.span = TerminalCell::Span::Wide;
        line.push_back(cell);
        if (wide) {
            TerminalCell tail = pen;
            tail.span = TerminalCell::Span::WideTail;
            line.push_back(tail);
        }
    }
}

TerminalLine line(const std::u32string &text, TerminalCell pen = {})
{
    TerminalLine cells;
    append(cells, text, pen);
    return cells;
}

TerminalCell pen(TerminalColor foreground, TerminalColor background, quint8 attributes = 0)
{
    TerminalCell cell;
    cell.foreground = foreground;
    cell.background = background;
    cell.attributes = attributes;
    return cell;
}

TerminalLine withMark(TerminalLine cells, size_t column, char32_t mark)
{
    cells[column].mark = mark;
    return cells;
}

QString textOf(const TerminalLine &cells)
{
    QString text;
    for (const TerminalCell &cell : cells)
        text += QString::fromUcs4(&cell.character, 1);
    return text;
}

} // namespace

class TestScrollback final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesComeBackCellForCell_data()
    {
        QTest::addColumn<TerminalLine>("pushed");
        QTest::addColumn<TerminalLine>("kept"); // what is left once trailing blanks go

        const TerminalColor none;
        const TerminalLine plain = line(U"total 48 drwxr-xr-x");
        QTest::newRow("empty") << TerminalLine() << TerminalLine();
        QTest::newRow("blank row of the screen") << TerminalLine(80) << TerminalLine();
        QTest::newRow("plain text") << plain << plain;

        TerminalLine padded = plain;
        padded.resize(120);
        QTest::newRow("trailing blanks dropped") << padded << plain;

        TerminalLine runs = line(U"dir", pen(TerminalColor::indexed(12), none, TerminalCell::Bold));
        append(runs, U" file ");
        append(runs, U"rgb", pen(TerminalColor::rgb(1, 2, 3), TerminalColor::rgb(250, 128, 0)));
        TerminalCell curly = pen(none, TerminalColor::indexed(4), TerminalCell::Italic);
        curly.underline = TerminalCell::Underline::Curly;
        append(runs, U"~", curly); // a look of its own in the last cell
        QTest::newRow("runs of looks") << runs << runs;

        // Blanks with a background stay: an erase in a colour shows.
        TerminalLine coloured = line(U"$ ");
        append(coloured, U"    ", pen(none, TerminalColor::indexed(1)));
        QTest::newRow("coloured blanks at the end") << coloured << coloured;

        TerminalLine gaps = line(U"caf\u00e9\u00ff");
        gaps.resize(8); // never-written cells in the middle
        append(gaps, U"end");
        QTest::newRow("latin-1 and unwritten cells") << gaps << gaps;

        TerminalLine unicode = line(U"\u20ac \u6f22\u5b57 \U0001F600!");
        QTest::newRow("beyond latin-1, wide") << unicode << unicode;

        // Marks before and after a wide character, so that each is found among the others.
        TerminalLine marks = line(U"e e \u6f22 o");
        marks = withMark(withMark(withMark(marks, 0, U'\u0301'), 2, U'\u0300'), 7, U'\u0308');
        QTest::newRow("combining marks") << marks << marks;

        // A look of its own in every column of a wide screen.
        TerminalLine striped;
        for (int column = 0; column < 200; ++column)
            append(striped,
                   std::u32string(1, char32_t(column % 2 ? U'\u2502' : U'a' + column % 26)),
                   pen(TerminalColor::indexed(quint8(column)), none, quint8(column % 32)));
        QTest::newRow("every cell different") << striped << striped;
    }

    void linesComeBackCellForCell()
    {
        QFETCH(TerminalLine, pushed);
        QFETCH(TerminalLine, kept);

        Scrollback scrollback(4);
        scrollback.push(line(U"older"));
        scrollback.push(pushed);
        scrollback.push(line(U"newer"));
        QCOMPARE(scrollback.size(), 3);
        QCOMPARE(scrollback.line(1), kept);
        for (int column = 0; column < int(kept.size()) + 2; ++column) {
            const TerminalCell expected
                = column < int(kept.size()) ? kept[size_t(column)] : TerminalCell{};
            if (!(scrollback.cell(1, column) == expected))
                QFAIL(qPrintable(QStringLiteral("column %1 differs").arg(column)));
        }
        QCOMPARE(scrollback.cell(1, -1), TerminalCell{});

        QCOMPARE(textOf(scrollback.pop()), QStringLiteral("newer"));
        QCOMPARE(scrollback.pop(), kept);
        QCOMPARE(textOf(scrollback.line(0)), QStringLiteral("older"));
    }

    // Lines far larger than others, and lines taken back out, between lines dropped for room:
    // every line kept reads back as it went in, whichever memory it landed in.
    void linesOfEverySizeComeAndGo()
    {
        Scrollback scrollback(3);
        std::deque<TerminalLine> kept; // what it should hold, oldest first
        for (int i = 0; i < 60; ++i) {
            TerminalLine next;
            const int shape = i % 5;
            if (shape == 0)
                next = line(std::u32string(size_t(8000 + i), U'\u6f22') + U"!"); // > a block
            else if (shape == 1)
                next = line(std::u32string(size_t(40000), char32_t(U'a' + i % 26)));
            else if (shape == 2)
                next = line(U"x");
            // shape 3: an empty line
            else if (shape == 4)
                next = line(std::u32string(size_t(1 + i * 13), U'y'));
            scrollback.push(next);
            kept.push_back(next);
            if (int(kept.size()) > scrollback.capacity())
                kept.pop_front();
            if (i % 7 == 6) {
                QCOMPARE(scrollback.pop(), kept.back());
                kept.pop_back();
            }
            QCOMPARE(scrollback.size(), int(kept.size()));
            for (int age = 0; age < scrollback.size(); ++age)
                if (scrollback.line(age) != kept[kept.size() - 1 - size_t(age)])
                    QFAIL(qPrintable(QStringLiteral("after %1 lines, age %2").arg(i + 1).arg(age)));
        }
    }

    void movingKeepsTheNewestInOrder_data()
    {
        QTest::addColumn<int>("sourceCapacity");
        QTest::addColumn<int>("pushed");
        QTest::addColumn<int>("targetCapacity");
        QTest::addColumn<int>("alreadyThere");
        QTest::addColumn<QStringList>("expected"); // oldest first

        QTest::newRow("room for all")
            << 10 << 3 << 10 << 2 << QStringList{"old 0", "old 1", "new 0", "new 1", "new 2"};
        QTest::newRow("target fills up")
            << 10 << 4 << 5 << 3 << QStringList{"old 2", "new 0", "new 1", "new 2", "new 3"};
        QTest::newRow("more than the target holds")
            << 10 << 6 << 3 << 2 << QStringList{"new 3", "new 4", "new 5"};
        QTest::newRow("source dropped its oldest")
            << 2 << 5 << 10 << 1 << QStringList{"old 0", "new 3", "new 4"};
    }

    void movingKeepsTheNewestInOrder()
    {
        QFETCH(int, sourceCapacity);
        QFETCH(int, pushed);
        QFETCH(int, targetCapacity);
        QFETCH(int, alreadyThere);
        QFETCH(QStringList, expected);

        Scrollback source(sourceCapacity);
        Scrollback target(targetCapacity);
        for (int i = 0; i < alreadyThere; ++i)
            target.push(line(U"old " + std::u32string(1, char32_t(U'0' + i))));
        for (int i = 0; i < pushed; ++i)
            source.push(line(U"new " + std::u32string(1, char32_t(U'0' + i))));
        source.moveInto(target);

        QCOMPARE(source.size(), 0);
        QStringList lines;
        for (int age = target.size() - 1; age >= 0; --age)
            lines << textOf(target.line(age));
        QCOMPARE(lines, expected);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestScrollback)
#include "tst_scrollback.moc"
