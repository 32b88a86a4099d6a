/*
 * Drives the assistant's chat panel in a real window (AssistantWindow, whose controller asks a
 * fake endpoint) and checks its geometry, toggling, thinking state, plain-text bubbles, snippet
 * cards and control names. Each test builds its own window. One theme applier is made in
 * initTestCase and shared by every test, and cleanup puts it back to light after each test so a
 * dark data row cannot colour the next one. Questions go in through real key and mouse events.
 * Replies arrive asynchronously, so results are awaited with the QTRY macros rather than read at
 * once.
 */
#include "assistant_fixture.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/assistant/snippet_card.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using Mode = core::ThemeController::ThemeMode;

namespace {

// Selecting all first makes the typed text replace whatever the field holds, so a second call does
// not append to the first; Return then submits it.
void typeAndEnter(AssistantWindow &w, const QString &text)
{
    QLineEdit *input = w.panel().input();
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

// Texts of the panel's bubbles in display order. One bubble is there before any question, which is
// why a single exchange gives three and the tests use mid(1) to skip it.
QStringList bubbleTexts(const ui::AiChatPanel &panel)
{
    QStringList texts;
    for (const QLabel *bubble : panel.bubbles())
        texts << bubble->text();
    return texts;
}

} // namespace

class TestAiChatPanel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void panelStandsAboveTheButtonAtEveryWidth_data();
    void panelStandsAboveTheButtonAtEveryWidth();
    void buttonAndCloseToggleThePanelAndTheConversationStays();
    void enterAsksAndIsIgnoredWhileThinking();
    void repliesAreShownAsPlainText();
    void snippetCardsCopyAndAreReplacedByTheNextReply();
    void everyControlHasAName();

private:
    // Made once in initTestCase and kept for the whole run, so every test switches themes on the
    // same applier.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestAiChatPanel::initTestCase()
{
    // ThemeApplier takes a QApplication, so the core application instance is cast to one.
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestAiChatPanel::cleanup()
{
    // Any test may switch to dark, so the theme is reset to light after every test function.
    m_theme->apply(Mode::light);
}

// Expected panel width at each window width. Below 680 the panel spans the window less 32 (16 px
// on each side), so 679 gives 647 and 400 gives 368; from 680 up it stays at 420. Every width is
// run in both themes.
void TestAiChatPanel::panelStandsAboveTheButtonAtEveryWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("panelWidth");

    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        QTest::addRow("679 %s", theme) << 679 << dark << 679 - 32;
        QTest::addRow("680 %s", theme) << 680 << dark << 420;
        QTest::addRow("1280 %s", theme) << 1280 << dark << 420;
        QTest::addRow("400 %s", theme) << 400 << dark << 368;
    }
}

void TestAiChatPanel::panelStandsAboveTheButtonAtEveryWidth()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(int, panelWidth);

    m_theme->apply(dark ? Mode::dark : Mode::light);
    AssistantWindow w(QSize(width, 720));
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.controller->togglePanel();
    QTRY_VERIFY(w.panel().isVisible());

    const QRect button = w.overlay->toggleButton()->geometry();
    const QRect panel = w.panel().geometry();
    // The toggle button sits 16 px in from the right and bottom edges: at 1280 wide its right
    // pixel is 1263, and at 720 high its bottom pixel is 703.
    QCOMPARE(button.right(), width - 1 - 16);
    QCOMPARE(button.bottom(), 720 - 1 - 16);
    QCOMPARE(panel.width(), panelWidth);
    QCOMPARE(panel.height(), 450);
    // The panel lines up with the button's right edge and ends 12 px above it, so its bottom pixel
    // is the button's top minus 13.
    QCOMPARE(panel.right(), button.right());
    QCOMPARE(panel.bottom() + 1 + 12, button.top());

    // A question, so that a bubble of each kind and the snippet row are there to measure.
    typeAndEnter(w, QStringLiteral("docker"));
    // Three bubbles: the one shown before asking, the question and the reply.
    QTRY_COMPARE(w.panel().bubbles().size(), 3);
    // A short wait lets the layout settle before any widths are read.
    QTest::qWait(50);
    for (const QLabel *bubble : w.panel().bubbles())
        QVERIFY2(bubble->width() <= panelWidth - 90, qPrintable(bubble->text()));
    QCOMPARE(w.panel().snippetCards().size(), 4);
    // Cards are 55% of the panel width by integer division: 420 gives 231 and 647 gives 355.
    QCOMPARE(w.panel().snippetCards().first()->width(), panelWidth * 55 / 100);
    QCOMPARE(w.panel().findChild<QScrollArea *>(QStringLiteral("aiSnippetRow"))->height(), 120);
    QCOMPARE(w.overlay->toggleButton()->objectName(), QStringLiteral("aiChatButton"));
    // The snippets scroll with the conversation, which keeps most of the panel's height
    // rather than what a fixed row under it would leave.
    auto *conversation = w.panel().findChild<QScrollArea *>(QStringLiteral("aiConversation"));
    QVERIFY(conversation->widget()->isAncestorOf(
        w.panel().findChild<QWidget *>(QStringLiteral("aiSnippets"))));
    // The conversation's viewport must keep at least 250 of the panel's 450 px.
    QVERIFY2(conversation->viewport()->height() >= 250,
             qPrintable(QString::number(conversation->viewport()->height())));

    // The user's bubble is on the theme's primary colour, the assistant's on the card colour.
    const ui::ThemeColors colours = ui::ThemeColors::forMode(dark);
    QLabel *question = w.panel().bubbles().at(1);
    QLabel *answer = w.panel().bubbles().at(2);
    const QImage asked = question->grab().toImage();
    const QImage answered = answer->grab().toImage();
    // Each bubble is sampled at mid-width, 3 px down from its top.
    QCOMPARE(QColor(asked.pixel(asked.width() / 2, 3)), colours.primary);
    QCOMPARE(QColor(answered.pixel(answered.width() / 2, 3)), colours.surface);
    // The question's right edge lies further right than the answer's, so the user's bubbles stand
    // to the right.
    QVERIFY(question->mapTo(&w.panel(), QPoint(question->width(), 0)).x()
            > answer->mapTo(&w.panel(), QPoint(answer->width(), 0)).x());
}

void TestAiChatPanel::buttonAndCloseToggleThePanelAndTheConversationStays()
{
    AssistantWindow w(QSize(1000, 700));
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QToolButton *button = w.overlay->toggleButton();
    QVERIFY(!w.panel().isVisible());

    // A click on the button opens the panel both in the controller and on screen.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(w.controller->isPanelOpen());
    QVERIFY(w.panel().isVisible());
    typeAndEnter(w, QStringLiteral("nginx"));
    QTRY_COMPARE(w.panel().bubbles().size(), 3);

    // Closing from the panel also unchecks the toggle button, so button and panel cannot disagree.
    QTest::mouseClick(w.panel().closeButton(), Qt::LeftButton);
    QVERIFY(!w.controller->isPanelOpen());
    QVERIFY(!w.panel().isVisible());
    QVERIFY(!button->isChecked());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(w.panel().isVisible());
    // After closing and reopening, the reply to the question and its four cards are still there:
    // closing only hides the panel.
    QCOMPARE(bubbleTexts(w.panel()).last(), QStringLiteral("Web server management commands:"));
    QCOMPARE(w.panel().snippetCards().size(), 4);

    // A panel built again for the same controller, as after a page change of the window that
    // holds it, shows the same conversation.
    const QStringList shown = bubbleTexts(w.panel());
    QCOMPARE(shown.size(), 3);
    // The second widget gets the conversation from the controller alone, because no new question
    // is asked.
    auto *again = new ui::AiChatWidget(*w.overlay, *w.controller);
    QCOMPARE(bubbleTexts(*again->panel()), shown);
    QCOMPARE(again->panel()->snippetCards().size(), 4);
}

void TestAiChatPanel::enterAsksAndIsIgnoredWhileThinking()
{
    // The endpoint never answers, and the 500 ms timeout is what ends the thinking state with a
    // failed request.
    AssistantWindow w(QSize(900, 700), FakeChatEndpoint::Mode::Hang, 500ms);
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.controller->togglePanel();
    QVERIFY(!w.panel().thinkingIndicator()->isVisible());

    typeAndEnter(w, QStringLiteral("why is the load high?"));
    QVERIFY(w.controller->isThinking());
    QVERIFY(w.panel().thinkingIndicator()->isVisible());
    QVERIFY(!w.panel().sendButton()->isEnabled());
    // Submitting clears the field.
    QCOMPARE(w.panel().input()->text(), QString());

    // While the controller is thinking, Enter leaves the text in the field and adds no bubble. The
    // count stays at two: the first bubble and the question.
    typeAndEnter(w, QStringLiteral("and now?"));
    QCOMPARE(w.panel().input()->text(), QStringLiteral("and now?"));
    QCOMPARE(w.panel().bubbles().size(), 2);

    QTRY_VERIFY_WITH_TIMEOUT(!w.controller->isThinking(), 10000);
    // A timed-out request shows the service's connectionTroubleText as the last bubble.
    QCOMPARE(bubbleTexts(w.panel()).last(), core::AiApiService::connectionTroubleText);
    QVERIFY(!w.panel().thinkingIndicator()->isVisible());
    QVERIFY(w.panel().sendButton()->isEnabled());
    // Text typed during the wait is still in the field after the failure.
    QCOMPARE(w.panel().input()->text(), QStringLiteral("and now?"));
    // Exactly one connection reached the endpoint, so the ignored Enter sent no second request.
    QCOMPARE(w.endpoint.connections, 1);
}

void TestAiChatPanel::repliesAreShownAsPlainText()
{
    AssistantWindow w(QSize(900, 700));
    w.controller->togglePanel();
    // Both the reply and the question are made of HTML tags.
    w.endpoint.body = FakeChatEndpoint::replyWithContent(
        QStringLiteral("<img src=x onerror=alert(1)> <a href=\"http://evil\">Click</a>"));
    typeAndEnter(w, QStringLiteral("<b>what</b> is this?"));
    QTRY_COMPARE(w.panel().bubbles().size(), 3);
    // Every bubble, the first one included, uses Qt::PlainText, so the tags come out as literal
    // characters, exactly as sent.
    for (const QLabel *bubble : w.panel().bubbles())
        QCOMPARE(bubble->textFormat(), Qt::PlainText);
    QCOMPARE(bubbleTexts(w.panel()).mid(1),
             (QStringList{QStringLiteral("<b>what</b> is this?"),
                          QStringLiteral("<img src=x onerror=alert(1)> <a href=\"http://evil\">"
                                         "Click</a>")}));
}

void TestAiChatPanel::snippetCardsCopyAndAreReplacedByTheNextReply()
{
    AssistantWindow w(QSize(900, 700));
    w.controller->togglePanel();
    // The snippet section stays hidden until a reply brings snippets.
    QVERIFY(!w.panel().snippetSection()->isVisible());

    typeAndEnter(w, QStringLiteral("docker"));
    QTRY_COMPARE(w.panel().snippetCards().size(), 4);
    QVERIFY(w.panel().snippetSection()->isVisible());
    ui::SnippetCard *second = w.panel().snippetCards().at(1);
    QCOMPARE(second->snippet().command, QStringLiteral("docker ps -a"));
    // Copying the second card puts its command on the recording clipboard and raises a toast
    // placed at the bottom; the toast is checked through the recorder's combined string.
    QTest::mouseClick(second->copyButton(), Qt::LeftButton);
    QCOMPARE(w.clipboard.content, QStringLiteral("docker ps -a"));
    QCOMPARE(w.toaster->recorded.last(), QStringLiteral("Copied|Snippet copied to clipboard"));
    QCOMPARE(w.toaster->recorded.toasts.last().position, core::Toast::Position::Bottom);

    // A new reply replaces the cards instead of adding to them: four cards become three, led by
    // the new reply's first command.
    typeAndEnter(w, QStringLiteral("fail2ban"));
    QTRY_COMPARE(bubbleTexts(w.panel()).last(), QStringLiteral("Fail2ban security commands:"));
    QCOMPARE(w.panel().snippetCards().size(), 3);
    QCOMPARE(w.panel().snippetCards().first()->snippet().command,
             QStringLiteral("fail2ban-client status"));
}

void TestAiChatPanel::everyControlHasAName()
{
    AssistantWindow w(QSize(900, 700));
    w.controller->togglePanel();
    // A reply is awaited first so that the snippet cards' copy buttons are in the overlay when
    // unnamedButtons scans it.
    typeAndEnter(w, QStringLiteral("backup"));
    QTRY_COMPARE(w.panel().snippetCards().size(), 3);
    QCOMPARE(unnamedButtons(*w.overlay), QStringList());
    QVERIFY(!w.panel().input()->accessibleName().isEmpty());
    QCOMPARE(w.panel().input()->placeholderText(), QStringLiteral("Ask the AI assistant..."));
}

CORVANE_TEST_MAIN(TestAiChatPanel)
#include "tst_ai_chat_panel.moc"
