// What a terminal view reports of the user's typing, and replaying it into another terminal:
// keys, committed text and pastes are reported as typed, never the terminal's own answers;
// each terminal encodes what is replayed into it by its own modes; the paste guard decides
// whether a paste goes out, whichever way it was made.
#include "support/test_main.h"
#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"
#include "ui/terminal/terminal_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using corvane::term::TerminalModel;
using corvane::term::TerminalViewController;
using corvane::ui::TerminalView;

namespace corvane::test {

namespace {

// A view on a model of its own, in a window of its own, with the modes its program chose.
struct TypingPane
{
    TerminalModel model{80, 24};
    TerminalViewController controller;
    QWidget window;
    TerminalView *view = nullptr;
    QSignalSpy bytes{&model, &TerminalModel::input};

    explicit TypingPane(const QByteArray &modes = {})
    {
        view = new TerminalView(&window);
        view->setTerminal(&model, &controller);
        window.resize(640, 400);
        view->resize(640, 400);
        window.show();
        model.write(modes);
    }

    QByteArray sentBytes() const
    {
        QByteArray all;
        for (const QList<QVariant> &call : bytes)
            all += call.at(0).toByteArray();
        return all;
    }

    QPoint centreOf(int row, int column) const
    {
        return QPoint(int((column + 0.5) * view->renderer().cellWidth()),
                      int((row + 0.5) * view->renderer().cellHeight()));
    }
};

// Everything a view reported as typed, in order, in one readable list.
struct TypedLog
{
    QStringList entries;

    explicit TypedLog(TerminalView *view)
    {
        QObject::connect(view,
                         &TerminalView::keyTyped,
                         view,
                         [this](int key, Qt::KeyboardModifiers modifiers, const QString &text) {
                             entries << QStringLiteral("key %1 %2 %3")
                                            .arg(key)
                                            .arg(modifiers.toInt())
                                            .arg(text.toUtf8().toHex());
                         });
        QObject::connect(view, &TerminalView::textTyped, view, [this](const QString &text) {
            entries << QStringLiteral("text ") + text;
        });
        QObject::connect(view, &TerminalView::pasted, view, [this](const QString &text) {
            entries << QStringLiteral("paste ") + text;
        });
    }
};

// Forwards what one view reports as typed into another, as a broadcast does.
void replayInto(TerminalView *from, TerminalView *to)
{
    QObject::connect(from, &TerminalView::keyTyped, to, &TerminalView::replayKey);
    QObject::connect(from, &TerminalView::textTyped, to, &TerminalView::replayText);
    QObject::connect(from, &TerminalView::pasted, to, &TerminalView::replayPaste);
}

void commitText(TerminalView *view, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(view, &event);
}

void scrollBack(TypingPane &pane)
{
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    pane.model.write(lines);
    pane.view->scrollBy(10);
}

// Runs the "Paste" entry of the view's context menu as assistive technology does.
void pasteFromContextMenu(TypingPane &pane)
{
    bool pressed = false;
    QTimer::singleShot(0, pane.view, [&pressed] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; accessible && i < accessible->childCount(); ++i) {
            QAccessibleInterface *item = accessible->child(i);
            if (item->text(QAccessible::Name) == QStringLiteral("Paste")
                && item->actionInterface()) {
                item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                pressed = true;
            }
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse,
                            pane.centreOf(2, 2),
                            pane.view->viewport()->mapToGlobal(pane.centreOf(2, 2)));
    QApplication::sendEvent(pane.view->viewport(), &event);
    QVERIFY(pressed);
}

} // namespace

class TestTerminalTypedInput final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A key typed into one terminal and replayed into another sends there what typing it
    // there would: the receiver's cursor-key mode counts, not the sender's.
    void typedKeysReplayAsIfTypedThere_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("receiverModes");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray normal;
        const QByteArray applicationCursor = "\x1b[?1h";
        const Qt::KeyboardModifiers none;
        QTest::newRow("letter") << int(Qt::Key_A) << none << normal << QByteArray("a");
        QTest::newRow("ctrl c") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << normal << QByteArray("\x03");
        QTest::newRow("ctrl d") << int(Qt::Key_D) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << normal << QByteArray("\x04");
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << normal << QByteArray("\t");
        QTest::newRow("enter") << int(Qt::Key_Return) << none << normal << QByteArray("\r");
        QTest::newRow("backspace")
            << int(Qt::Key_Backspace) << none << normal << QByteArray("\x7f");
        QTest::newRow("up") << int(Qt::Key_Up) << none << normal << QByteArray("\x1b[A");
        QTest::newRow("up, receiver in application cursor mode")
            << int(Qt::Key_Up) << none << applicationCursor << QByteArray("\x1bOA");
        QTest::newRow("home, receiver in application cursor mode")
            << int(Qt::Key_Home) << none << applicationCursor << QByteArray("\x1bOH");
        QTest::newRow("alt left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << applicationCursor << QByteArray("\x1b[1;3D");
    }

    void typedKeysReplayAsIfTypedThere()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, receiverModes);
        QFETCH(QByteArray, expected);

        TypingPane sender;
        TypingPane receiver(receiverModes);
        TypingPane typedThere(receiverModes);
        TypedLog typed(sender.view);
        replayInto(sender.view, receiver.view);
        scrollBack(receiver);

        QTest::keyClick(sender.view, Qt::Key(key), modifiers);
        QTest::keyClick(typedThere.view, Qt::Key(key), modifiers);

        QCOMPARE(typed.entries.size(), 1);
        QVERIFY2(typed.entries.constFirst().startsWith(
                     QStringLiteral("key %1 %2 ").arg(key).arg(modifiers.toInt())),
                 qPrintable(typed.entries.constFirst()));
        QCOMPARE(receiver.sentBytes(), expected);
        QCOMPARE(typedThere.sentBytes(), expected);
        // Replayed input brings the receiver to its prompt as typing there would.
        QCOMPARE(receiver.view->scrollOffset(), 0);
    }

    void committedTextAndPastesReplayAsIfTypedThere()
    {
        TypingPane sender;
        TypingPane receiver("\x1b[?2004h"); // its program asked for bracketed pastes
        TypedLog typed(sender.view);
        replayInto(sender.view, receiver.view);

        commitText(sender.view, QStringLiteral("héllo 日本"));
        QCOMPARE(receiver.sentBytes(), QStringLiteral("héllo 日本").toUtf8());

        // The paste is reported as copied; each side filters and wraps it by its own modes.
        receiver.bytes.clear();
        sender.bytes.clear();
        const QString copied = QStringLiteral("ls\nrm -i x\x1b[201~\x07");
        QApplication::clipboard()->setText(copied);
        QTest::keyClick(sender.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sender.sentBytes(), QByteArray("ls\rrm -i x[201~"));
        QCOMPARE(receiver.sentBytes(), QByteArray("\x1b[200~ls\rrm -i x[201~\x1b[201~"));

        QCOMPARE(
            typed.entries,
            QStringList({QStringLiteral("text héllo 日本"), QStringLiteral("paste ") + copied}));
    }

    // Only what the user typed is reported: neither the terminal's answers to the program's
    // queries, nor mouse and focus reports, nor keys the view keeps for itself.
    void answersAndReportsAreNotTyping()
    {
        TypingPane pane;
        TypedLog typed(pane.view);
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));

        pane.model.write(QByteArray("\x1b[c"));  // device attributes
        pane.model.write(QByteArray("\x1b[6n")); // cursor position
        pane.model.write(QByteArray("\x1b[?1004h"));
        for (const QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut}) {
            QFocusEvent focus(type);
            QApplication::sendEvent(pane.view, &focus);
        }
        pane.model.write(QByteArray("\x1b[?1000h\x1b[?1006h"));
        QTest::mouseClick(pane.view->viewport(), Qt::LeftButton, {}, pane.centreOf(1, 1));
        pane.model.write(QByteArray("\x1b[?1000l\x1b[?1049h"));
        QWheelEvent wheel(pane.centreOf(2, 2),
                          pane.view->viewport()->mapToGlobal(pane.centreOf(2, 2)),
                          {},
                          {0, -120},
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(pane.view->viewport(), &wheel);
        QTest::keyClick(pane.view, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(pane.view, Qt::Key_PageUp, Qt::ShiftModifier);
        QTest::keyClick(pane.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

        const QByteArray sent = pane.sentBytes();
        QVERIFY2(sent.startsWith("\x1b[?"), sent.toHex(' ').constData()); // the DA answer
        QVERIFY(sent.contains("\x1b[1;1R"));
        QVERIFY(sent.contains("\x1b[I"));
        QVERIFY(sent.contains("\x1b[<0;2;2M"));
        QVERIFY(sent.endsWith("\x1b[B\x1b[B\x1b[B")); // the wheel on the alternate screen
        QCOMPARE(typed.entries, QStringList());

        // A key typed afterwards is reported on its own.
        QTest::keyClick(pane.view, Qt::Key_X);
        QCOMPARE(typed.entries.size(), 1);
    }

    // Whichever way a paste is made, the guard is asked first with the text as copied, and a
    // no drops it without a trace.
    void pasteGuardDecides_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("permitted");

        for (const QString &way : {QStringLiteral("ctrl shift v"),
                                   QStringLiteral("shift insert"),
                                   QStringLiteral("context menu")}) {
            QTest::addRow("%s, permitted", qPrintable(way)) << way << true;
            QTest::addRow("%s, refused", qPrintable(way)) << way << false;
        }
    }

    void pasteGuardDecides()
    {
        QFETCH(QString, way);
        QFETCH(bool, permitted);

        TypingPane pane;
        TypedLog typed(pane.view);
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        QStringList asked;
        pane.view->setPasteGuard([&asked, permitted](QString text) -> QCoro::Task<bool> {
            asked << text;
            co_return permitted;
        });
        const QString copied = QStringLiteral("systemctl restart nginx\nexit\n");
        QApplication::clipboard()->setText(copied);

        if (way == QStringLiteral("ctrl shift v"))
            QTest::keyClick(pane.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        else if (way == QStringLiteral("shift insert"))
            QTest::keyClick(pane.view, Qt::Key_Insert, Qt::ShiftModifier);
        else
            pasteFromContextMenu(pane);

        QCOMPARE(asked, QStringList{copied});
        QCOMPARE(pane.sentBytes(),
                 permitted ? QByteArray("systemctl restart nginx\rexit\r") : QByteArray());
        QCOMPARE(typed.entries,
                 permitted ? QStringList{QStringLiteral("paste ") + copied} : QStringList());
    }

    // A guard may take its time (a question to the user); the paste waits for the answer and
    // is dropped when the terminal went away meanwhile.
    void pasteWaitsForTheGuardsAnswer()
    {
        auto pane = std::make_unique<TypingPane>();
        pane->view->setPasteGuard([](QString) -> QCoro::Task<bool> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_return true;
        });
        QApplication::clipboard()->setText(QStringLiteral("uptime"));
        QTest::keyClick(pane->view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pane->sentBytes(), QByteArray());
        QTRY_COMPARE(pane->sentBytes(), QByteArray("uptime"));

        // Asked again, and the view closed before the answer.
        pane->bytes.clear();
        QTest::keyClick(pane->view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        delete pane->view;
        QTest::qWait(150);
        QCOMPARE(pane->sentBytes(), QByteArray());
    }

    // Nothing to send, nothing to ask about.
    void emptyPasteAsksNothing()
    {
        TypingPane pane;
        int asked = 0;
        pane.view->setPasteGuard([&asked](QString) -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        });
        QApplication::clipboard()->setText(QStringLiteral("\x1b\x07"));
        QTest::keyClick(pane.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(asked, 0);
        QCOMPARE(pane.sentBytes(), QByteArray());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestTerminalTypedInput)
#include "tst_terminal_typed_input.moc"
