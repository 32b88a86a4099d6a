// What the terminal model sends to the remote program: keys in every mode that changes them,
// pastes with and without bracketing, and answers to the program's own queries.
#include "support/test_main.h"
#include "term/terminal_model.h"

#include <QSignalSpy>
#include <QTest>

using corvane::term::TerminalModel;

namespace corvane::test {

namespace {

// Everything the model sent, joined.
QByteArray sent(const QSignalSpy &spy)
{
    // Each emission of input carries its bytes as the first argument, so joining them in emission
    // order gives one stream. A test then sees the same result whether the model emitted one
    // signal or several.
    QByteArray bytes;
    for (const QList<QVariant> &call : spy)
        bytes += call.at(0).toByteArray();
    return bytes;
}

} // namespace

// Qt data-driven test: each *_data slot fills a table, and its matching slot runs once per row.
// Every row builds a fresh 80x24 TerminalModel, so no mode set in one row can carry into the next.
class TestTerminalInput final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the mode bytes written first, the key and its modifiers, the text the
    // keyboard would have produced, and the exact bytes expected out. The rows cover cursor and
    // editing keys, function keys, Enter, Tab and Backspace variants, and Ctrl and Alt
    // combinations.
    void keys_data()
    {
        QTest::addColumn<QByteArray>("modes"); // what the program wrote first
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        // An empty mode string writes nothing, so the model keeps its default modes for that row.
        const QByteArray normal;
        // Rows with this prefix expect the ESC O x form, where the default arrow rows expect ESC [
        // x.
        const QByteArray appCursor = "\x1b[?1h";

        QTest::newRow("up") << normal << int(Qt::Key_Up) << none << QString()
                            << QByteArray("\x1b[A");
        QTest::newRow("left, application cursor keys")
            << appCursor << int(Qt::Key_Left) << none << QString() << QByteArray("\x1bOD");
        // With a modifier the arrow gets the parameters 1;m, where m is 1 plus the modifier bits.
        // Shift gives 2, Alt gives 3 and Ctrl gives 5, as this row and the next two show.
        QTest::newRow("ctrl right")
            << normal << int(Qt::Key_Right) << ctrl << QString() << QByteArray("\x1b[1;5C");
        QTest::newRow("shift down")
            << normal << int(Qt::Key_Down) << shift << QString() << QByteArray("\x1b[1;2B");
        QTest::newRow("alt left") << normal << int(Qt::Key_Left) << alt << QString()
                                  << QByteArray("\x1b[1;3D");
        QTest::newRow("home") << normal << int(Qt::Key_Home) << none << QString()
                              << QByteArray("\x1b[H");
        QTest::newRow("end") << normal << int(Qt::Key_End) << none << QString()
                             << QByteArray("\x1b[F");
        // Home follows the application cursor mode like the arrows do, changing from ESC [ H to
        // ESC O H.
        QTest::newRow("home, application cursor keys")
            << appCursor << int(Qt::Key_Home) << none << QString() << QByteArray("\x1bOH");
        QTest::newRow("page up") << normal << int(Qt::Key_PageUp) << none << QString()
                                 << QByteArray("\x1b[5~");
        QTest::newRow("page down")
            << normal << int(Qt::Key_PageDown) << none << QString() << QByteArray("\x1b[6~");
        QTest::newRow("insert") << normal << int(Qt::Key_Insert) << none << QString()
                                << QByteArray("\x1b[2~");
        QTest::newRow("delete") << normal << int(Qt::Key_Delete) << none << QString()
                                << QByteArray("\x1b[3~");
        // F1 to F4 use the ESC O form, while F5 and later use numbered tilde sequences, so both
        // forms are checked at each end of the range.
        QTest::newRow("F1") << normal << int(Qt::Key_F1) << none << QString()
                            << QByteArray("\x1bOP");
        QTest::newRow("F4") << normal << int(Qt::Key_F4) << none << QString()
                            << QByteArray("\x1bOS");
        QTest::newRow("F5") << normal << int(Qt::Key_F5) << none << QString()
                            << QByteArray("\x1b[15~");
        QTest::newRow("F12") << normal << int(Qt::Key_F12) << none << QString()
                             << QByteArray("\x1b[24~");
        // Enter sends CR by default. The keypad Enter must match it, and only the newline-mode row
        // below gets CR LF.
        QTest::newRow("enter") << normal << int(Qt::Key_Return) << none << QString("\r")
                               << QByteArray("\r");
        QTest::newRow("keypad enter")
            << normal << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
            << QString("\r") << QByteArray("\r");
        QTest::newRow("enter, newline mode") << QByteArray("\x1b[20h") << int(Qt::Key_Return)
                                             << none << QString("\r") << QByteArray("\r\n");
        // Shift leaves Enter unchanged, while Alt puts ESC in front, the same rule the Alt letter
        // rows follow.
        QTest::newRow("shift enter")
            << normal << int(Qt::Key_Return) << shift << QString("\r") << QByteArray("\r");
        QTest::newRow("alt enter")
            << normal << int(Qt::Key_Return) << alt << QString("\r") << QByteArray("\x1b\r");
        QTest::newRow("tab") << normal << int(Qt::Key_Tab) << none << QString("\t")
                             << QByteArray("\t");
        // Backtab comes with no text, so its bytes must come from the key code alone.
        QTest::newRow("shift tab")
            << normal << int(Qt::Key_Backtab) << shift << QString() << QByteArray("\x1b[Z");
        // The text here is BS but the expected byte is DEL, so the model must map the key rather
        // than forward its text. With Ctrl the key turns into BS.
        QTest::newRow("backspace")
            << normal << int(Qt::Key_Backspace) << none << QString("\b") << QByteArray("\x7f");
        QTest::newRow("ctrl backspace")
            << normal << int(Qt::Key_Backspace) << ctrl << QString() << QByteArray("\x08");
        QTest::newRow("alt backspace")
            << normal << int(Qt::Key_Backspace) << alt << QString() << QByteArray("\x1b\x7f");
        QTest::newRow("escape") << normal << int(Qt::Key_Escape) << none << QString("\x1b")
                                << QByteArray("\x1b");
        QTest::newRow("ctrl c") << normal << int(Qt::Key_C) << ctrl << QString("\x03")
                                << QByteArray("\x03");
        QTest::newRow("ctrl d") << normal << int(Qt::Key_D) << ctrl << QString("\x04")
                                << QByteArray("\x04");
        // With no text given, Ctrl plus a letter must still give the control code numbered by the
        // letter's place from 1. A gives 0x01, and X, the 24th letter, gives 0x18, as in the ctrl
        // alt x row. Shift does not change the result.
        QTest::newRow("ctrl shift a")
            << normal << int(Qt::Key_A) << (ctrl | shift) << QString() << QByteArray("\x01");
        QTest::newRow("ctrl space")
            << normal << int(Qt::Key_Space) << ctrl << QString() << QByteArray(1, '\0');
        QTest::newRow("ctrl [") << normal << int(Qt::Key_BracketLeft) << ctrl << QString()
                                << QByteArray("\x1b");
        QTest::newRow("ctrl \\") << normal << int(Qt::Key_Backslash) << ctrl << QString()
                                 << QByteArray("\x1c");
        QTest::newRow("ctrl /") << normal << int(Qt::Key_Slash) << ctrl << QString()
                                << QByteArray("\x1f");
        // A digit has no control code in this table, so Ctrl 1 falls back to the typed text.
        QTest::newRow("ctrl 1 sends the digit")
            << normal << int(Qt::Key_1) << ctrl << QString("1") << QByteArray("1");
        QTest::newRow("alt b") << normal << int(Qt::Key_B) << alt << QString("b")
                               << QByteArray("\x1b"
                                             "b");
        QTest::newRow("ctrl alt x")
            << normal << int(Qt::Key_X) << (ctrl | alt) << QString() << QByteArray("\x1b\x18");
        // The ESC prefix goes before the two UTF-8 bytes of the text, so the model encodes the
        // text here, not the key code.
        QTest::newRow("alt and a non-ASCII letter")
            << normal << int(Qt::Key_Eacute) << alt << QStringLiteral("é")
            << QByteArray("\x1b\xc3\xa9");
        QTest::newRow("plain letter")
            << normal << int(Qt::Key_A) << none << QString("a") << QByteArray("a");
        QTest::newRow("shifted letter")
            << normal << int(Qt::Key_A) << shift << QString("A") << QByteArray("A");
        // Key_unknown with text sends the text as UTF-8: two bytes for the first character and
        // three for the euro sign.
        QTest::newRow("non-ASCII text")
            << normal << int(Qt::Key_unknown) << none << QStringLiteral("ж€")
            << QByteArray("\xd0\xb6\xe2\x82\xac");
    }

    // The spy is attached only after the mode bytes are written, so nothing the model emits while
    // reading them can reach the comparison. sendKey must also report that it handled the key.
    void keys()
    {
        QFETCH(QByteArray, modes);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);

        TerminalModel model(80, 24);
        model.write(modes);
        QSignalSpy input(&model, &TerminalModel::input);
        QVERIFY(model.sendKey(key, modifiers, text));
        QCOMPARE(sent(input), expected);
    }

    // Modifier and lock keys pressed without text must be refused, so a bare Shift or Ctrl press
    // never reaches the program.
    void keysWithoutTextSendNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        QTest::newRow("shift alone")
            << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("ctrl alone")
            << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("caps lock") << int(Qt::Key_CapsLock) << Qt::KeyboardModifiers();
    }

    void keysWithoutTextSendNothing()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);

        TerminalModel model(80, 24);
        QSignalSpy input(&model, &TerminalModel::input);
        // A false return tells the caller the key was not consumed, and the spy confirms that
        // nothing went out.
        QVERIFY(!model.sendKey(key, modifiers, QString()));
        QCOMPARE(input.size(), 0);
    }

    // Each row gives the modes set before the paste, the pasted text and the exact bytes sent.
    // Both CR LF and a lone LF collapse into a single CR.
    void paste_data()
    {
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("plain, line breaks become CR")
            << QByteArray() << QStringLiteral("ls -l\ncd /tmp\r\n")
            << QByteArray("ls -l\rcd /tmp\r");
        // With mode 2004 set, the paste goes out between the ESC [200~ and ESC [201~ markers.
        QTest::newRow("bracketed when the shell asks")
            << QByteArray("\x1b[?2004h") << QStringLiteral("echo 1\necho 2")
            << QByteArray("\x1b[200~echo 1\recho 2\x1b[201~");
        // The ESC of the embedded end marker is dropped as a control character. The [201~ left
        // behind is then plain text, and only the final marker closes the paste.
        QTest::newRow("an end marker inside cannot end the paste")
            << QByteArray("\x1b[?2004h") << QStringLiteral("a\x1b[201~rm -rf x\n")
            << QByteArray("\x1b[200~a[201~rm -rf x\r\x1b[201~");
        // One pass removing the marker would join the halves around it into a new one.
        QTest::newRow("a marker split around another cannot end the paste")
            << QByteArray("\x1b[?2004h") << QStringLiteral("a\x1b[20\x1b[201~1~id\n")
            << QByteArray("\x1b[200~a[20[201~1~id\r\x1b[201~");
        // Tab stays, while C0 controls, ESC and the 0x80 to 0x9f range are dropped. DEL passes
        // through, and U+00A0 survives as its two UTF-8 bytes. Dropping 0x9b leaves 31m as plain
        // text, and the closing CR LF becomes one CR.
        QTest::newRow("controls other than tab and line breaks are dropped")
            << QByteArray()
            << QString::fromUtf16(u"a\tb\x01\x03\x7f\x1b\x1c\x9b"
                                  u"31m\x85\x9f\u00a0c\r\n")
            << QByteArray("a\tb\x7f"
                          "31m\xc2\xa0"
                          "c\r");
        // When filtering leaves nothing, not even the bracket markers are sent.
        QTest::newRow("nothing left sends nothing")
            << QByteArray("\x1b[?2004h") << QStringLiteral("\x1b\x1b\x03") << QByteArray();
        // Within one write the later 2004l overrides the earlier 2004h, so é goes out bare as two
        // bytes.
        QTest::newRow("not bracketed after the shell turned it off")
            << QByteArray("\x1b[?2004h\x1b[?2004l") << QStringLiteral("é")
            << QByteArray("\xc3\xa9");
    }

    // As in keys, the spy starts after the modes are written, so only the paste's own bytes are
    // compared.
    void paste()
    {
        QFETCH(QByteArray, modes);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);

        TerminalModel model(80, 24);
        model.write(modes);
        QSignalSpy input(&model, &TerminalModel::input);
        model.paste(text);
        QCOMPARE(sent(input), expected);
    }

    // The cursor-position reply counts from 1: moving to row 3, column 7 and asking gives back
    // 3;7. The status query gets the fixed reply 0n.
    void answersQueries_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("cursor position")
            << QByteArray("\x1b[3;7H\x1b[6n") << QByteArray("\x1b[3;7R");
        QTest::newRow("device status") << QByteArray("\x1b[5n") << QByteArray("\x1b[0n");
    }

    // Here the spy is attached before writing, because the replies themselves are being measured.
    // They leave through the same input signal as keys.
    void answersQueries()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, answer);

        TerminalModel model(80, 24);
        QSignalSpy input(&model, &TerminalModel::input);
        model.write(query);
        QCOMPARE(sent(input), answer);
    }

    void inputGoesOutWhileOutputIsStillQueued()
    {
        // A flood the parser has not got through: keys, typed text and pastes go out at once and
        // in the order they were made, Ctrl+C first of all.
        TerminalModel model(80, 24);
        // A direct write switches bracketed paste on before anything is queued, so it is already
        // in force for the paste below.
        model.write(QByteArray("\x1b[?2004h"));
        QSignalSpy input(&model, &TerminalModel::input);
        QByteArray flood;
        // 200,000 lines of roughly a dozen bytes each, about 2.4 MB, so the queue cannot drain
        // before the next statements run.
        for (int i = 0; i < 200'000; ++i)
            flood += "yes " + QByteArray::number(i) + "\r\n";
        // enqueue only stores the bytes; they are parsed later from the event loop.
        model.enqueue(flood);
        QVERIFY(model.sendKey(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03")));
        model.sendText(QStringLiteral("ls"));
        // The text argument can be left out for keys whose bytes come from the key code.
        QVERIFY(model.sendKey(Qt::Key_Up, Qt::NoModifier));
        model.paste(QStringLiteral("echo 1\n"));
        QCOMPARE(sent(input), QByteArray("\x03ls\x1b[A\x1b[200~echo 1\r\x1b[201~"));
        // This is checked after the input comparison, which shows the input went out without
        // waiting for the queue.
        QVERIFY(model.queuedBytes() > 0);

        // A resize meanwhile takes effect at once; what is still queued is drawn at the new
        // width.
        QSignalSpy sizes(&model, &TerminalModel::sizeChanged);
        // The resize is applied while most of the flood is still unparsed.
        model.resize(40, 10);
        QCOMPARE(sizes.size(), 1);
        QCOMPARE(model.columns(), 40);
        // Waits up to a minute while the event loop drains the queue.
        QTRY_COMPARE_WITH_TIMEOUT(model.queuedBytes(), 0, 60000);
        // Each flood line ends in CR LF, so the last one sits on row 8 and the cursor on row 9 of
        // the 10.
        QCOMPARE(model.lineText(8), QStringLiteral("yes 199999"));
        // A screen line holds one cell per column, so 40 cells show the line was laid out at the
        // new width.
        QCOMPARE(model.line(8).size(), size_t(40));
    }

    // Before the program enables reporting, a click produces nothing.
    void mouseReportsOnlyWhenAsked()
    {
        TerminalModel model(80, 24);
        QSignalSpy input(&model, &TerminalModel::input);
        model.sendMouseButton(1, true, {2, 4}, Qt::NoModifier);
        QCOMPARE(input.size(), 0);

        model.write(QByteArray("\x1b[?1000h\x1b[?1006h")); // clicks, SGR encoding
        QCOMPARE(model.mouseMode(), TerminalModel::MouseMode::Click);
        model.sendMouseButton(1, true, {2, 4}, Qt::NoModifier);
        model.sendMouseButton(1, false, {2, 4}, Qt::NoModifier);
        // In the SGR report button 1 is sent as 0, and the position {2, 4} comes out as 5;3, each
        // coordinate plus one with the column first. A press ends in M and a release in m.
        QCOMPARE(sent(input), QByteArray("\x1b[<0;5;3M\x1b[<0;5;3m"));
    }

    // Focus changes produce no output until mode 1004 is set.
    void focusReportsOnlyWhenAsked()
    {
        TerminalModel model(80, 24);
        QSignalSpy input(&model, &TerminalModel::input);
        model.setFocused(false);
        QCOMPARE(input.size(), 0);
        model.write(QByteArray("\x1b[?1004h"));
        // This second false still sends a report, so a call that repeats the previous state is not
        // held back.
        model.setFocused(false);
        model.setFocused(true);
        // A focus loss sends ESC [ O and a gain sends ESC [ I, in call order.
        QCOMPARE(sent(input), QByteArray("\x1b[O\x1b[I"));
    }
};

} // namespace corvane::test

// The moc file included after this line carries the meta-object code that a Q_OBJECT class defined
// in a .cpp file needs.
CORVANE_TEST_MAIN(corvane::test::TestTerminalInput)
#include "tst_terminal_input.moc"
