// The terminal view offscreen, on a real model: what it draws in the terminal's colours, how
// it selects and copies, what keys and the mouse send, scrolling back, resizing and drawing
// bursts of output once.
#include "support/test_main.h"
#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"
#include "ui/terminal/terminal_view.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using corvane::term::TerminalModel;
using corvane::term::TerminalViewController;
using corvane::ui::TerminalView;

namespace corvane::test {

namespace {

// The prompt is eight green cells ("user@web", columns 0 to 7), a colon at column 8, five blue
// cells ("~/www", columns 9 to 13) and "$ ", so the cursor stops at column 16. The colour checks
// below rely on these spans.
const QByteArray prompt = "\x1b[1;32muser@web\x1b[0m:\x1b[1;34m~/www\x1b[0m$ ";

// Joins the first argument of every recorded emission, in order, so a test compares the whole byte
// stream however the view split it into calls. An empty spy gives an empty array.
QByteArray sent(const QSignalSpy &spy)
{
    QByteArray bytes;
    for (const QList<QVariant> &call : spy)
        bytes += call.at(0).toByteArray();
    return bytes;
}

// Counts the paints of a widget.
class PaintCounter final : public QObject
{
public:
    // Counts every Paint event since the filter was installed; tests read and compare it directly.
    int paints = 0;

protected:
    // Returns false so the paint still reaches the widget: the filter only counts, never swallows.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A view on its own model, in a window of its own.
struct ViewFixture
{
    // The model starts at 80×24, but the view resizes it to fit its viewport. Tests therefore read
    // columns() and rows() back instead of assuming these numbers.
    TerminalModel model{80, 24};
    TerminalViewController controller;
    QWidget window;
    // Parented to the window, so it is destroyed with the fixture. The pointer is not owning.
    TerminalView *view = nullptr;

    explicit ViewFixture(QSize size = {700, 420})
    {
        view = new TerminalView(&window);
        view->setTerminal(&model, &controller);
        window.resize(size);
        view->resize(size);
        window.show();
        // Activating the window and focusing the view lets key clicks reach it and the cursor draw
        // as focused. Some tests still wait for hasFocus, because it need not hold at once.
        QApplication::setActiveWindow(&window);
        view->setFocus();
    }

    QWidget *viewport() const { return view->viewport(); }

    // Zero-based cell to viewport pixels. With 8×16 cells, (2, 4) gives (36, 40). Mouse reports
    // are one-based, so that click reads "5;3" in a report.
    QPoint centreOf(int row, int column) const
    {
        const auto &renderer = view->renderer();
        return QPoint(int((column + 0.5) * renderer.cellWidth()),
                      int((row + 0.5) * renderer.cellHeight()));
    }

    // Takes its x edges from the renderer's columnX rather than multiplying by the cell width, so
    // the rect follows the renderer's own column placement; span widens it over that many cells.
    QRect cellRect(int row, int column, int span = 1) const
    {
        const auto &renderer = view->renderer();
        return QRect(renderer.columnX(column),
                     row * renderer.cellHeight(),
                     renderer.columnX(column + span) - renderer.columnX(column),
                     renderer.cellHeight());
    }

    // repaint() paints synchronously, so the grab shows the model's latest state without waiting
    // for a frame. This extra paint also counts in any paint filter installed at the time.
    QImage image() const
    {
        view->viewport()->repaint();
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Compares RGB only, scanning the edges inclusively, and stops at the first match. It proves a
// colour appears somewhere, such as a glyph stroke, not that the area is filled; an empty rect
// gives false.
bool contains(const QImage &image, const QRect &area, QRgb color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

class TestTerminalView final : public QObject
{
    Q_OBJECT

private:
    // Built once and kept, so apply() can switch the application theme between data rows.
    std::unique_ptr<ui::ThemeApplier> m_themes;

private Q_SLOTS:
    void fontSizeChangesTheSizeInCharacters();
    // The cast assumes the test main made a QApplication. mkpath also succeeds when the screenshot
    // folder already exists.
    void initTestCase()
    {
        m_themes = std::make_unique<ui::ThemeApplier>(
            *static_cast<QApplication *>(QCoreApplication::instance()));
        QDir().mkpath(QStringLiteral("/tmp/shots/terminal"));
    }

    void drawsInTheTerminalColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light theme") << false;
        QTest::newRow("dark theme") << true;
    }

    // Resulting rows: 0 the login line, 1 a prompt and "ls", 2 "red", "on green", "reversed" and
    // "under" from columns 0, 4, 13 and 22, and 3 the last prompt.
    void drawsInTheTerminalColours()
    {
        QFETCH(bool, dark);
        // Applied before the fixture, so the view is built under the chosen application theme.
        m_themes->apply(dark ? core::ThemeController::ThemeMode::dark
                             : core::ThemeController::ThemeMode::light);
        ViewFixture f;
        f.model.write(QByteArray("Last login: today\r\n") + prompt
                      + "ls\r\n"
                        "\x1b[31mred\x1b[0m \x1b[42mon green\x1b[0m \x1b[7mreversed\x1b[0m "
                        "\x1b[4munder\x1b[0m\r\n"
                      + prompt);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTRY_VERIFY(f.view->hasFocus());
        const QImage image = f.image();
        image.save(
            QStringLiteral("/tmp/shots/terminal/view-%1.png").arg(dark ? u"dark" : u"light"));

        const auto &theme = f.view->theme();
        // The page is black and the prompt is in the palette's green and blue, whatever the
        // application's theme.
        QCOMPARE(image.pixel(image.width() - 40, image.height() - 5) & 0xFFFFFF, 0x000000u);
        QVERIFY(contains(image, f.cellRect(1, 0, 8), theme.ansi[2].rgb()));
        QVERIFY(contains(image, f.cellRect(1, 9, 5), theme.ansi[4].rgb()));
        QVERIFY(contains(image, f.cellRect(2, 0, 3), theme.ansi[1].rgb()));
        // Red's cells must not contain blue, so colours do not bleed from neighbouring attributes.
        QVERIFY(!contains(image, f.cellRect(2, 0, 3), theme.ansi[4].rgb()));
        // A background colour fills its cells; reverse video paints the text colour behind.
        QCOMPARE(image.pixel(f.cellRect(2, 5).topLeft() + QPoint(1, 1)) & 0xFFFFFF,
                 theme.ansi[2].rgb() & 0xFFFFFF);
        // Cell (2, 14) is inside "reversed"; its corner pixel, clear of glyph strokes, shows the
        // swapped text colour, white.
        QCOMPARE(image.pixel(f.cellRect(2, 14).topLeft() + QPoint(1, 1)) & 0xFFFFFF, 0xFFFFFFu);
        // The block cursor, after the last prompt.
        const auto cursor = f.model.cursor();
        // Three lines end in CR LF, so the last prompt sits on row 3, with the cursor at column
        // 16.
        QCOMPARE(cursor.row, 3);
        QCOMPARE(image.pixel(f.cellRect(cursor.row, cursor.column).center()) & 0xFFFFFF,
                 theme.cursor.rgb() & 0xFFFFFF);
        QCOMPARE(f.viewport()->cursor().shape(), Qt::IBeamCursor);
        QCOMPARE(f.view->renderer().font().family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(f.view->renderer().font().pixelSize(), 13);
        // 13 × 1.2 = 15.6, which comes out as a 16 px row.
        QCOMPARE(f.view->renderer().cellHeight(), 16); // 13 px at a line height of 1.2
    }

    void unfocusedCursorIsAnOutline()
    {
        ViewFixture f;
        f.model.write(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.view->clearFocus();
        const QImage image = f.image();
        const QRect cell = f.cellRect(0, f.model.cursor().column);
        // Without focus, the cursor cell's centre keeps the black page and only its edge, read at
        // the top-left pixel, is drawn in the cursor colour.
        QCOMPARE(image.pixel(cell.center()) & 0xFFFFFF, 0x000000u);
        QCOMPARE(image.pixel(cell.topLeft()) & 0xFFFFFF, f.view->theme().cursor.rgb() & 0xFFFFFF);
    }

    void dragSelectsAndCopies()
    {
        ViewFixture f;
        f.model.write(QByteArray("first line here\r\n") + prompt + "cat /etc/hostname");
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Drag from column 6 of row 0, the "l" of "line", to column 7 of row 1, the last cell of
        // "user@web", inclusive at both ends.
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.centreOf(0, 6));
        QTest::mouseMove(f.viewport(), f.centreOf(1, 7));
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.centreOf(1, 7));
        QVERIFY(f.controller.hasSelection());

        // Selected cells are lightened by the selection colour; others stay black.
        const QImage image = f.image();
        // Column 15 lies past "here" (which ends at 14), yet it is lit: a selection running on to
        // the next row covers the rest of its first row.
        QVERIFY((image.pixel(f.cellRect(0, 15).center()) & 0xFFFFFF) != 0x000000u);
        QCOMPARE(image.pixel(f.cellRect(1, 50).center()) & 0xFFFFFF, 0x000000u);

        // Cleared first, so a leftover clipboard text cannot satisfy the comparison.
        QApplication::clipboard()->clear();
        QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line here\nuser@web"));
    }

    void clickingSelectsWordsAndLines()
    {
        ViewFixture f;
        f.model.write(QByteArray("tail -f /var/log/nginx/error.log | grep 502"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Column 12 lies inside the path, which starts at column 8. The expected word keeps "/"
        // and "." as word characters, so the whole path is taken.
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.centreOf(0, 12));
        QCOMPARE(f.controller.selectedText(f.model), QStringLiteral("/var/log/nginx/error.log"));
        // Clicking again within the double-click interval makes a third click, which selects the
        // whole line.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centreOf(0, 12));
        QCOMPARE(f.controller.selectedText(f.model),
                 QStringLiteral("tail -f /var/log/nginx/error.log | grep 502"));
        // A click elsewhere later clears it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centreOf(3, 3));
        QVERIFY(!f.controller.hasSelection());
    }

    void pastesIntoTheShell()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Bracketed paste mode: the paste is wrapped in the 200~/201~ markers and each newline
        // goes out as CR.
        f.model.write(QByteArray("\x1b[?2004h"));
        QSignalSpy input(&f.model, &TerminalModel::input);
        QApplication::clipboard()->setText(QStringLiteral("sudo apt update\nsudo apt upgrade"));
        QTest::keyClick(f.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sent(input), QByteArray("\x1b[200~sudo apt update\rsudo apt upgrade\x1b[201~"));

        // Halves of an end marker around a whole one stay inside the paste.
        input.clear();
        // The ESC bytes are dropped from the pasted text. Neither the halves nor the whole marker
        // can then close the bracket early, and "[201~" stays as plain text inside it.
        QApplication::clipboard()->setText(QStringLiteral("a\x1b[20\x1b[201~1~id\n"));
        QTest::keyClick(f.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sent(input), QByteArray("\x1b[200~a[20[201~1~id\r\x1b[201~"));
    }

    void keysGoToTheShell_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("text") << int(Qt::Key_A) << Qt::KeyboardModifiers() << QByteArray("a");
        QTest::newRow("arrow") << int(Qt::Key_Up) << Qt::KeyboardModifiers()
                               << QByteArray("\x1b[A");
        QTest::newRow("tab stays in the terminal")
            << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << QByteArray("\t");
        QTest::newRow("ctrl c") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QByteArray("\x03");
        QTest::newRow("alt left beats the back shortcut")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier)
            << QByteArray("\x1b[1;3D");
        QTest::newRow("escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers()
                                << QByteArray("\x1b");
    }

    void keysGoToTheShell()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, expected);

        ViewFixture f;
        // A second focusable widget gives Tab somewhere to move the focus. The check that the view
        // keeps focus proves Tab went to the terminal.
        auto *other = new QWidget(&f.window); // somewhere Tab could move the focus to
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        int shortcuts = 0;
        // Window shortcuts on Alt+Left and Escape must never fire, because the view takes these
        // keys before shortcut matching.
        for (const QKeySequence &keys :
             {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Escape)})
            QObject::connect(
                new QShortcut(keys, &f.window), &QShortcut::activated, [&] { ++shortcuts; });
        // Shortcuts and key focus need an active window, so the test waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.view->setFocus();
        QSignalSpy input(&f.model, &TerminalModel::input);
        QTest::keyClick(f.view, Qt::Key(key), modifiers);
        QCOMPARE(sent(input), expected);
        QVERIFY(f.view->hasFocus());
        QCOMPARE(shortcuts, 0);
    }

    void mouseGoesToProgramsThatAskForIt()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Modes 1000 and 1006 request button reports in SGR form. A click then sends a press "M"
        // and a release "m" with one-based column 5, row 3, and selects nothing.
        f.model.write(QByteArray("\x1b[?1000h\x1b[?1006h"));
        QSignalSpy input(&f.model, &TerminalModel::input);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centreOf(2, 4));
        QCOMPARE(sent(input), QByteArray("\x1b[<0;5;3M\x1b[<0;5;3m"));
        QVERIFY(!f.controller.hasSelection());

        // With Shift the mouse selects as usual.
        input.clear();
        // The cursor move is one-based, so the text lands on zero-based row 2 from column 0. The
        // Shift double-click at column 1 therefore selects "select" and sends no bytes.
        f.model.write(QByteArray("\x1b[3;1Hselect me"));
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.centreOf(2, 1));
        QCOMPARE(input.size(), 0);
        QCOMPARE(f.controller.selectedText(f.model), QStringLiteral("select"));
    }

    void scrollsBack()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QByteArray lines;
        // 200 lines leave well over 100 in history, enough for the scroll steps below.
        for (int i = 0; i < 200; ++i)
            lines += "line " + QByteArray::number(i) + "\r\n";
        f.model.write(lines);
        const int rows = f.model.rows();
        QVERIFY(f.model.historySize() > 100);
        QCOMPARE(f.view->scrollOffset(), 0);

        // angleDelta +120 is one notch up; the view scrolls three lines for it.
        QWheelEvent wheel(f.centreOf(2, 2),
                          f.viewport()->mapToGlobal(f.centreOf(2, 2)),
                          {},
                          {0, 120},
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(f.viewport(), &wheel);
        QCOMPARE(f.view->scrollOffset(), 3);
        QTest::keyClick(f.view, Qt::Key_PageUp, Qt::ShiftModifier);
        // Shift+PageUp scrolls by rows − 1, keeping one line of the previous screen visible.
        QCOMPARE(f.view->scrollOffset(), 3 + rows - 1);
        // The scroll bar counts from the top of history, so offset 0 puts it at historySize.
        QCOMPARE(f.view->verticalScrollBar()->value(),
                 f.model.historySize() - f.view->scrollOffset());

        // New output keeps the view on the lines it shows.
        const int offset = f.view->scrollOffset();
        // A new line while scrolled back raises the offset by one, so the same lines stay in view.
        f.model.write(QByteArray("one more\r\n"));
        QCOMPARE(f.view->scrollOffset(), offset + 1);
        // Paints the scrolled-back view once; only the drawing itself is exercised.
        const QImage image = f.image();
        Q_UNUSED(image);

        QTest::keyClick(f.view, Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(f.view->scrollOffset(), offset + 1 - (rows - 1));
        // Typing goes back to the bottom.
        QTest::keyClick(f.view, Qt::Key_X);
        QCOMPARE(f.view->scrollOffset(), 0);
    }

    void wheelOnTheAltScreenSendsArrows()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // On the alternate screen there is no history to scroll: one notch down, −120, becomes
        // three down-arrow sequences, and the offset stays 0.
        f.model.write(QByteArray("\x1b[?1049h"));
        QSignalSpy input(&f.model, &TerminalModel::input);
        QWheelEvent wheel(f.centreOf(2, 2),
                          f.viewport()->mapToGlobal(f.centreOf(2, 2)),
                          {},
                          {0, -120},
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(f.viewport(), &wheel);
        QCOMPARE(sent(input), QByteArray("\x1b[B\x1b[B\x1b[B"));
        QCOMPARE(f.view->scrollOffset(), 0);
    }

    void resizeReportsTheSizeInCharacters()
    {
        ViewFixture f({500, 300});
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QSignalSpy sizes(&f.model, &TerminalModel::sizeChanged);
        f.view->resize(820, 500);
        // Polled, because the size report may arrive after the resize returns; it must come
        // exactly once.
        QTRY_COMPARE(sizes.size(), 1);
        const auto &renderer = f.view->renderer();
        // The character size is the whole number of cells that fit, rounding down in each
        // direction.
        const int columns = int(f.viewport()->width() / renderer.cellWidth());
        const int rows = f.viewport()->height() / renderer.cellHeight();
        QCOMPARE(f.model.columns(), columns);
        QCOMPARE(f.model.rows(), rows);
        QCOMPARE(sizes.at(0).at(0).toInt(), columns);
        QCOMPARE(sizes.at(0).at(1).toInt(), rows);
        // The fourth argument is the pixel height of the character rows, rows × cellHeight, not
        // the viewport height.
        QCOMPARE(sizes.at(0).at(3).toInt(), rows * renderer.cellHeight());

        // A change smaller than a character is no size change.
        const int cellHeight = renderer.cellHeight();
        // Grows the view to just below the next whole row. With 16 px cells and a 484 px viewport,
        // the remainder 4 gives a growth of 11, to 495 px, which is still 30 rows.
        f.view->resize(f.view->width(),
                       f.view->height() + cellHeight - 1 - f.viewport()->height() % cellHeight);
        QTest::qWait(20);
        QCOMPARE(sizes.size(), 1);
    }

    void floodIsDrawnAtMostOncePerFrame()
    {
        // Output interpreted on the model's thread: the model tells of new cells many times a
        // frame, and the view draws each frame once, the last state included. Frames are made
        // long, so that however slowly the machine runs, a frame sees several changes.
        ViewFixture f;
        // Five frames a second makes each frame 200 ms, the divisor used for the frame count
        // below.
        f.view->setFrameRate(5);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Lets the initial paints finish before counting starts.
        QTest::qWait(50);
        PaintCounter counter;
        f.viewport()->installEventFilter(&counter);
        QSignalSpy changes(&f.model, &TerminalModel::contentChanged);
        QByteArray flood;
        for (int i = 0; i < 200'000; ++i)
            flood += "flood line " + QByteArray::number(i) + "\r\n";
        // Handed over as a fast link would: a little ahead of the parser, on every turn of the
        // event loop.
        qsizetype fed = 0;
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, &f.model, [&] {
            // Tops the queue up in 4 KiB slices while it holds under 64 KiB. The last slice may be
            // short, so fed can pass flood.size(), which the check below allows.
            while (fed < flood.size() && f.model.queuedBytes() < 64 * 1024) {
                f.model.enqueue(flood.mid(fed, 4096));
                fed += 4096;
            }
        });
        feeder.start(0);
        QElapsedTimer flooding;
        flooding.start();
        QTRY_VERIFY_WITH_TIMEOUT(fed >= flood.size() && f.model.queuedBytes() == 0, 120000);
        feeder.stop();
        // Waits for a paint, then 500 ms so the final frame lands before counting.
        QTRY_VERIFY(counter.paints >= 1);
        QTest::qWait(500);
        // However slowly the model gets through the flood, it cannot be drawn more often than
        // once a frame (and one more for the frame under way when the count began).
        const qint64 frames = flooding.elapsed() / 200 + 1;
        // At least four changes, so frames really did merge several changes.
        QVERIFY2(changes.size() >= 4, qPrintable(QString::number(changes.size())));
        QVERIFY2(counter.paints <= frames,
                 qPrintable(QStringLiteral("%1 paints for %2 changes in %3 frames")
                                .arg(counter.paints)
                                .arg(changes.size())
                                .arg(frames)));
        // The trailing CR LF leaves the last row empty, so the final line is on rows − 2.
        QCOMPARE(f.model.lineText(f.model.rows() - 2), QStringLiteral("flood line 199999"));
        // Nothing is left to draw: no paint follows without new output.
        const int paints = counter.paints;
        QTest::qWait(500);
        QCOMPARE(counter.paints, paints);
    }

    void onlyChangedRowsAreRedrawn()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.model.write(QByteArray("one\r\ntwo\r\nthree"));
        // Lets the paint of the earlier output finish before regions are recorded.
        QTest::qWait(100);
        struct Regions : QObject
        {
            QList<QRegion> painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted << static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } regions;
        f.viewport()->installEventFilter(&regions);
        // A character typed on the third row: that row, where the cursor also moved, and no
        // other.
        f.model.write(QByteArray("!"));
        QTRY_COMPARE(regions.painted.size(), 1);
        const QRegion painted = regions.painted.constFirst();
        QVERIFY(painted.contains(f.cellRect(2, 5)));
        QVERIFY(painted.contains(f.cellRect(2, 0)));
        QVERIFY(!painted.intersects(f.cellRect(0, 0, 5)));
        QVERIFY(!painted.intersects(f.cellRect(1, 0, 5)));
        QVERIFY(!painted.intersects(f.cellRect(3, 0, 5)));
        // image() repaints fully; the cursor now shows at column 6.
        QCOMPARE(f.image().pixel(f.cellRect(2, 6).center()) & 0xFFFFFF,
                 f.view->theme().cursor.rgb() & 0xFFFFFF);

        // Output that scrolls changes every row.
        regions.painted.clear();
        // Thirty newlines scroll the screen, so the one paint covers the whole viewport.
        f.model.write(QByteArray(30, '\n'));
        QTRY_COMPARE(regions.painted.size(), 1);
        QVERIFY(regions.painted.constFirst().contains(f.viewport()->rect()));
    }

    void burstOfOutputIsDrawnOnce()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::qWait(50);
        PaintCounter counter;
        f.viewport()->installEventFilter(&counter);
        // All writes happen before control returns to the event loop, so their changes fall into
        // one pending frame and give exactly one paint.
        for (int i = 0; i < 500; ++i)
            f.model.write("chunk " + QByteArray::number(i) + "\r\n");
        QTRY_VERIFY(counter.paints >= 1);
        QTest::qWait(100);
        QCOMPARE(counter.paints, 1);
    }

    // framePainted marks the paint that shows new output, such as the echo of a key press, and
    // no other paint.
    void paintShowingNewOutputIsSignalled()
    {
        ViewFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::qWait(50);
        PaintCounter counter;
        f.viewport()->installEventFilter(&counter);
        QList<int> paintsAtSignal;
        QObject::connect(
            f.view, &TerminalView::framePainted, f.view, [&] { paintsAtSignal << counter.paints; });

        // A key press alone changes nothing on screen; its echo does, in the next frame.
        QTest::keyClick(f.view, Qt::Key_A);
        QTest::qWait(100);
        QCOMPARE(paintsAtSignal, QList<int>());
        f.model.write(QByteArray("a"));
        QTRY_COMPARE(paintsAtSignal.size(), 1);
        // Emitted while the paint is handled. The filter has already counted that Paint event, so
        // the two counts are equal.
        QCOMPARE(paintsAtSignal.constFirst(), counter.paints); // sent from within that paint
        QTest::qWait(100);
        QCOMPARE(paintsAtSignal.size(), 1);

        // Paints of what was already shown: a repaint, a selection.
        f.viewport()->repaint();
        // A repaint and a selection change paint cells already shown, which must not emit the
        // signal.
        f.controller.startSelection(f.model, {0, 0});
        f.controller.extendSelection(f.model, {0, 3});
        QTRY_VERIFY(counter.paints >= paintsAtSignal.constFirst() + 2);
        QTest::qWait(100);
        QCOMPARE(paintsAtSignal.size(), 1);

        // Output drawn by a whole repaint before its frame came: signalled there, once.
        f.model.write(QByteArray("b"));
        // A synchronous repaint right after output draws it and signals there; the later frame
        // finds nothing new to signal.
        f.viewport()->repaint();
        QCOMPARE(paintsAtSignal.size(), 2);
        QTest::qWait(100);
        QCOMPARE(paintsAtSignal.size(), 2);
    }
};

void TestTerminalView::fontSizeChangesTheSizeInCharacters()
{
    ViewFixture f;
    // Polled until the view has sized the model from its viewport.
    QTRY_VERIFY(f.model.columns() > 1);
    const int columns = f.model.columns();
    const int rows = f.model.rows();

    // Doubling the 13 px font roughly halves the columns, hence the check under 60 %. The check
    // runs without polling, so the model is resized before the call returns.
    f.view->setFontPixelSize(26);

    QCOMPARE(f.view->renderer().font().pixelSize(), 26);
    QVERIFY2(f.model.columns() < columns * 0.6, qPrintable(QString::number(f.model.columns())));
    QVERIFY(f.model.rows() < rows);
    // Nonsense sizes are brought back to something readable.
    f.view->setFontPixelSize(0);
    // A size of 0 is raised to 6 px.
    QCOMPARE(f.view->renderer().font().pixelSize(), 6);
}

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestTerminalView)
#include "tst_terminal_view.moc"
