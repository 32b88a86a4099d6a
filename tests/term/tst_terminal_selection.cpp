// The view controller's selection over a terminal model: by cell, word and line, the text it
// copies, and how it keeps to its text while output scrolls it away.
#include "support/test_main.h"
#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"

#include <QSignalSpy>
#include <QTest>

using corvane::term::TerminalModel;
using corvane::term::TerminalPosition;
using corvane::term::TerminalViewController;
using Unit = corvane::term::TerminalViewController::Unit;

// Lets the selection unit travel through QTest data columns and QFETCH like any other column type.
Q_DECLARE_METATYPE(corvane::term::TerminalViewController::Unit)

namespace corvane::test {

class TestTerminalSelection final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Positions are {row, column} and both ends are inclusive: on row 0, "$ tail /var/log/syslog",
    // columns 7 to 11 hold "/var/". The word rows show that slashes, @, :, ~ and # count as word
    // characters while spaces and quotes end a word, so {1,1} and {1,6}, inside "root" and "web",
    // grow to "root@web:~#".
    void selectedText_data()
    {
        QTest::addColumn<Unit>("unit");
        QTest::addColumn<TerminalPosition>("from");
        QTest::addColumn<TerminalPosition>("to");
        QTest::addColumn<QString>("text");

        QTest::newRow("cells within a line") << Unit::Character << TerminalPosition{0, 7}
                                             << TerminalPosition{0, 11} << QStringLiteral("/var/");
        QTest::newRow("dragged backwards") << Unit::Character << TerminalPosition{0, 11}
                                           << TerminalPosition{0, 7} << QStringLiteral("/var/");
        // Row 0 was written with three trailing spaces; they are dropped before the line break,
        // not copied.
        QTest::newRow("across lines, trailing blanks dropped")
            << Unit::Character << TerminalPosition{0, 12} << TerminalPosition{1, 3}
            << QStringLiteral("log/syslog\nroot");
        QTest::newRow("a path is one word")
            << Unit::Word << TerminalPosition{0, 8} << TerminalPosition{0, 8}
            << QStringLiteral("/var/log/syslog");
        QTest::newRow("quotes end a word") << Unit::Word << TerminalPosition{1, 14}
                                           << TerminalPosition{1, 14} << QStringLiteral("hello");
        QTest::newRow("words to words") << Unit::Word << TerminalPosition{1, 1}
                                        << TerminalPosition{1, 6} << QStringLiteral("root@web:~#");
        QTest::newRow("whole lines")
            << Unit::Line << TerminalPosition{0, 3} << TerminalPosition{1, 0}
            << QStringLiteral("$ tail /var/log/syslog\nroot@web:~# \"hello\"");
        // Row 2's forty digits fill all 40 columns, so "tail" wraps onto row 3, and a line
        // selection over both rows copies them as one line with no newline between.
        QTest::newRow("a wrapped line joins up")
            << Unit::Line << TerminalPosition{2, 0} << TerminalPosition{3, 0}
            << QStringLiteral("0123456789012345678901234567890123456789tail");
    }

    void selectedText()
    {
        QFETCH(Unit, unit);
        QFETCH(TerminalPosition, from);
        QFETCH(TerminalPosition, to);
        QFETCH(QString, text);

        TerminalModel model(40, 6);
        model.write(QByteArray("$ tail /var/log/syslog   \r\nroot@web:~# \"hello\"\r\n"
                               "0123456789012345678901234567890123456789tail"));
        // startSelection fixes the anchor and the unit, and extendSelection moves the other end;
        // as the backwards row shows, the copied text does not depend on which end comes first.
        TerminalViewController controller;
        controller.startSelection(model, from, unit);
        controller.extendSelection(model, to);
        QCOMPARE(controller.selectedText(model), text);
    }

    // Each of the two wide characters takes two cells, so 'a' is column 0, they fill columns 1 to
    // 4 and 'z' is column 5; the copy must carry each wide character once, not once per cell.
    void wideCharactersAreCopiedOnce()
    {
        TerminalModel model(20, 3);
        model.write(QByteArray("a\xe6\xbc\xa2\xe5\xad\x97z"));
        TerminalViewController controller;
        controller.startSelection(model, {0, 0});
        controller.extendSelection(model, {0, 5});
        QCOMPARE(controller.selectedText(model), QStringLiteral("a漢字z"));
    }

    void selectionFollowsItsTextAsOutputScrolls()
    {
        TerminalModel model(20, 3, 5);
        TerminalViewController controller;
        model.write(QByteArray("alpha\r\nbeta\r\n"));
        controller.startSelection(model, {1, 0});
        controller.extendSelection(model, {1, 3});
        QCOMPARE(controller.selectedText(model), QStringLiteral("beta"));

        // Two more lines scroll the screen twice, so alpha and then beta leave the top and beta's
        // row becomes -1, the first line of scroll-back; the selection moves with its text instead
        // of staying on screen row 1.
        model.write(QByteArray("gamma\r\ndelta\r\n"));
        const auto range = controller.range(model);
        QVERIFY(range);
        QCOMPARE(range->first.row, -1);
        QCOMPARE(controller.selectedText(model), QStringLiteral("beta"));

        // Once the text has dropped out of the scroll-back there is nothing left to select.
        for (int i = 0; i < 10; ++i)
            model.write(QByteArray("more\r\n"));
        // Ten more scrolls would put beta at row -11; by now it is gone, and the range comes back
        // empty rather than pointing at other text.
        QVERIFY(!controller.range(model));
        QCOMPARE(controller.selectedText(model), QString());
    }

    void selectAllAndClear()
    {
        // With only two rows, "one" has already scrolled off when selectAll runs, so its presence
        // in the copy shows that select-all reaches into scroll-back.
        TerminalModel model(20, 2, 10);
        model.write(QByteArray("one\r\ntwo\r\nthree"));
        TerminalViewController controller;
        QSignalSpy changed(&controller, &TerminalViewController::selectionChanged);
        controller.selectAll(model);
        QCOMPARE(controller.selectedText(model), QStringLiteral("one\ntwo\nthree"));
        controller.clearSelection();
        QVERIFY(!controller.hasSelection());
        QCOMPARE(controller.selectedText(model), QString());
        // Clearing an empty selection must not signal again: one change for selectAll and one for
        // the first clear gives two.
        controller.clearSelection();
        QCOMPARE(changed.size(), 2);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestTerminalSelection)
#include "tst_terminal_selection.moc"
