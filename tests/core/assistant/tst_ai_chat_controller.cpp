/*
 * Tests AiChatController, the chat panel's state, built from the same parts the program uses. An
 * AiApiService talks to a FakeChatEndpoint, an AiService wraps it, and recording toaster and
 * clipboard ports stand in for the UI. Chat::submit sets the input and waits on submitQuery, and
 * texts and snippetCommands flatten messages and snippets into strings to compare. The tests cover
 * blank input, questions answered locally without a request, remote answers and failures, typing
 * while a request is pending, display cleaning, copying, and destroying the controller
 * mid-request.
 */
#include "core/assistant/ai_api_service.h"
#include "core/assistant/ai_chat_controller.h"
#include "core/assistant/ai_service.h"
#include "support/await_task.h"
#include "support/fake_chat_endpoint.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::FakeChatEndpoint;
using corvane::test::RecordingClipboard;
using corvane::test::RecordingToaster;
using namespace std::chrono_literals;

namespace {

// The controller as the program builds it, against a fake endpoint on loopback.
struct Chat
{
    // Members are built in declaration order. The endpoint exists first so its url can reach the
    // AiApiService, the AiService is built from that unique_ptr, and the controller comes last
    // because it takes the service, toaster and clipboard. onInit runs before any step and puts
    // the greeting into the transcript.
    explicit Chat(FakeChatEndpoint::Mode mode = FakeChatEndpoint::Mode::Http,
                  std::chrono::milliseconds timeout = 60s)
        : endpoint(mode)
        , service(std::make_unique<AiApiService>(
              endpoint.url(), QStringLiteral("token"), nullptr, timeout))
        , controller(std::make_unique<AiChatController>(service, toaster, clipboard))
    {
        controller->onInit();
    }

    // awaitTask returns once the submission coroutine ends, even when the controller ignores the
    // submission.
    void submit(const QString &text)
    {
        controller->setInput(text);
        awaitTask(controller->submitQuery());
    }

    QStringList texts() const
    {
        QStringList out;
        // Each message is prefixed "user: " or "ai: " so a whole transcript compares as one string
        // list.
        for (const AiChatMessage &message : controller->messages())
            out << (message.isUser ? QStringLiteral("user: ") : QStringLiteral("ai: "))
                       + message.text;
        return out;
    }

    QStringList snippetCommands() const
    {
        QStringList out;
        for (const AiSnippet &snippet : controller->snippets())
            out << snippet.command;
        return out;
    }

    FakeChatEndpoint endpoint;
    AiService service;
    RecordingToaster toaster;
    RecordingClipboard clipboard;
    // Declared last, so the controller is destroyed before the service and ports it refers to.
    std::unique_ptr<AiChatController> controller;
};

// After onInit every transcript starts with this line.
const QString greetingLine = QStringLiteral("ai: ") + AiChatController::greeting;

} // namespace

class TestAiChatController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithTheGreetingAndAClosedPanel();
    void blankInputSendsNothing_data();
    void blankInputSendsNothing();
    void libraryQuestionIsAnsweredWithoutARequest();
    void secondQuestionReplacesTheSnippets();
    void unreachableEndpointAnswersWithTheConnectionText();
    void enterIsIgnoredWhileThinkingAndTheTextKept();
    void remoteAndTypedTextIsShownPlain();
    void copyPutsTheSnippetOnTheClipboardWithABottomToast();
    void controllerGoneWhileThinkingIsNotTouched();
};

void TestAiChatController::startsWithTheGreetingAndAClosedPanel()
{
    Chat chat;
    QCOMPARE(chat.texts(), QStringList{greetingLine});
    QVERIFY(!chat.controller->isPanelOpen());
    QVERIFY(!chat.controller->isThinking());
    QVERIFY(chat.controller->snippets().isEmpty());

    QSignalSpy opened(chat.controller.get(), &AiChatController::isPanelOpenChanged);
    // Two toggles emit isPanelOpenChanged twice, the first time with true, and leave the panel
    // closed.
    chat.controller->togglePanel();
    chat.controller->togglePanel();
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0).at(0).toBool(), true);
    QVERIFY(!chat.controller->isPanelOpen());

    chat.controller->setInput(QStringLiteral("half typed"));
    // onClose also clears half-typed input.
    chat.controller->onClose();
    QCOMPARE(chat.controller->input(), QString());
}

void TestAiChatController::blankInputSendsNothing_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("     ");
    QTest::newRow("tabs and line feeds") << QStringLiteral("\t\n  \n");
}

// Blank or whitespace-only input leaves only the greeting, never enters the thinking state and
// sends no request.
void TestAiChatController::blankInputSendsNothing()
{
    QFETCH(QString, input);
    Chat chat;
    QSignalSpy thinking(chat.controller.get(), &AiChatController::isThinkingChanged);
    chat.submit(input);
    QCOMPARE(chat.texts(), QStringList{greetingLine});
    QCOMPARE(thinking.size(), 0);
    QCOMPARE(chat.endpoint.requests.size(), 0);
}

// Input is trimmed before it is shown. The nginx question is answered locally with snippets and no
// request, yet isThinking still goes true and then false, as it does for a remote answer.
void TestAiChatController::libraryQuestionIsAnsweredWithoutARequest()
{
    Chat chat;
    QSignalSpy thinking(chat.controller.get(), &AiChatController::isThinkingChanged);
    chat.submit(QStringLiteral("  How do I restart nginx?  "));

    QCOMPARE(chat.texts(),
             (QStringList{greetingLine,
                          QStringLiteral("user: How do I restart nginx?"),
                          QStringLiteral("ai: Web server management commands:")}));
    QCOMPARE(chat.snippetCommands().first(), QStringLiteral("systemctl restart nginx"));
    QCOMPARE(chat.controller->input(), QString());
    QCOMPARE(thinking.size(), 2);
    QCOMPARE(thinking.at(0).at(0).toBool(), true);
    QCOMPARE(thinking.at(1).at(0).toBool(), false);
    QCOMPARE(chat.endpoint.requests.size(), 0);
}

// "docker" is answered locally with its snippets. The network question then goes to the endpoint,
// which makes the only request, and its snippets replace the earlier ones, using
// AiService::publicHost. The reply text has its inline code marks removed, and snippetsChanged
// fires once per question.
void TestAiChatController::secondQuestionReplacesTheSnippets()
{
    Chat chat;
    QSignalSpy snippetsChanged(chat.controller.get(), &AiChatController::snippetsChanged);
    chat.submit(QStringLiteral("docker"));
    chat.endpoint.body = FakeChatEndpoint::replyWithContent(QStringLiteral("Use `ip a`."));
    chat.submit(QStringLiteral("Is the network up?"));

    QCOMPARE(snippetsChanged.size(), 2);
    QCOMPARE(chat.snippetCommands(),
             (QStringList{"ip addr show",
                          "ping -c 4 " + AiService::publicHost,
                          "nslookup " + AiService::publicHost,
                          "traceroute " + AiService::publicHost}));
    QCOMPARE(chat.texts().last(), QStringLiteral("ai: Use ip a."));
    QCOMPARE(chat.endpoint.requests.size(), 1);
}

void TestAiChatController::unreachableEndpointAnswersWithTheConnectionText()
{
    Chat chat(FakeChatEndpoint::Mode::Garbage);
    chat.submit(QStringLiteral("why is it slow?"));
    // On a garbage reply the connection text is shown and the general snippets are used, and the
    // failure raises no toast.
    QCOMPARE(chat.texts().last(), QStringLiteral("ai: ") + AiApiService::connectionTroubleText);
    QCOMPARE(chat.snippetCommands(), (QStringList{"uname -a", "df -h", "free -h", "ps aux"}));
    QVERIFY(chat.toaster.toasts.isEmpty());
}

void TestAiChatController::enterIsIgnoredWhileThinkingAndTheTextKept()
{
    // The first submission runs in a coroutine that is not awaited and hangs until the 400ms
    // timeout. While it is thinking, a second submit keeps its text in the input and adds no
    // message.
    Chat chat(FakeChatEndpoint::Mode::Hang, 400ms);
    chat.controller->setInput(QStringLiteral("first question"));
    bool firstDone = false;
    auto first = [](AiChatController &controller, bool &done) -> QCoro::Task<> {
        auto submitting = controller.submitQuery();
        co_await submitting;
        done = true;
    }(*chat.controller, firstDone);
    QVERIFY(chat.controller->isThinking());

    chat.submit(QStringLiteral("second question"));
    QCOMPARE(chat.controller->input(), QStringLiteral("second question"));
    QCOMPARE(chat.texts().size(), 2);

    QVERIFY(QTest::qWaitFor([&] { return firstDone; }, 10000));
    // Once the first submission finishes, the transcript holds only the first exchange and the
    // second question is still in the input.
    QCOMPARE(chat.texts(),
             (QStringList{greetingLine,
                          QStringLiteral("user: first question"),
                          QStringLiteral("ai: ") + AiApiService::connectionTroubleText}));
    QVERIFY(!chat.controller->isThinking());
    QCOMPARE(chat.controller->input(), QStringLiteral("second question"));
}

// The typed question and the remote reply are both cleaned for display. Bidi controls, ESC and BEL
// are dropped, tag-like text stays literal, and "[0m" is the printable rest of the escape
// sequence.
void TestAiChatController::remoteAndTypedTextIsShownPlain()
{
    Chat chat;
    chat.endpoint.body = FakeChatEndpoint::replyWithContent(
        QString::fromUtf8("<b>Run</b> \u202Erm -rf /\u202C\x1b[0m now"));
    chat.submit(QString::fromUtf8("what \u2066is\u2069 this\a?"));
    QCOMPARE(chat.texts().mid(1),
             (QStringList{QStringLiteral("user: what is this?"),
                          QStringLiteral("ai: <b>Run</b> rm -rf /[0m now")}));
}

void TestAiChatController::copyPutsTheSnippetOnTheClipboardWithABottomToast()
{
    Chat chat;
    // copyText writes to the clipboard port and raises one bottom toast lasting 2000ms.
    chat.controller->copyText(QStringLiteral("du -sh /var/*"));
    QCOMPARE(chat.clipboard.content, QStringLiteral("du -sh /var/*"));
    QCOMPARE(chat.toaster.toasts.size(), 1);
    const Toast &toast = chat.toaster.toasts.first();
    QCOMPARE(toast.title, QStringLiteral("Copied"));
    QCOMPARE(toast.message, QStringLiteral("Snippet copied to clipboard"));
    QCOMPARE(toast.position, Toast::Position::Bottom);
    QCOMPARE(toast.duration, 2000ms);
}

void TestAiChatController::controllerGoneWhileThinkingIsNotTouched()
{
    // The controller is destroyed while its request hangs. The test passes only if the pending
    // task still finishes after the 200ms timeout, which done shows.
    Chat chat(FakeChatEndpoint::Mode::Hang, 200ms);
    chat.controller->setInput(QStringLiteral("anything"));
    bool done = false;
    auto pending = [](AiChatController &controller, bool &finished) -> QCoro::Task<> {
        auto submitting = controller.submitQuery();
        co_await submitting;
        finished = true;
    }(*chat.controller, done);
    chat.controller.reset();
    QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
}

CORVANE_TEST_MAIN(TestAiChatController)
#include "tst_ai_chat_controller.moc"
