/*
 * Holds the assistant panel's conversation: the open flag, typed input, thinking flag, messages
 * and latest snippets. Each setter passes its value to publish with the matching change signal.
 * submitQuery moves the trimmed input into a user message and asks AiService. It then stores the
 * reply's snippets and appends its text. append filters every message, questions included, through
 * AiReplyText::forDisplay before storing and announcing it.
 */
#include "core/assistant/ai_chat_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/clipboard.h"
#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/assistant/ai_reply_text.h"
#include "core/assistant/ai_service.h"

namespace corvane::core {

AiChatController::AiChatController(AiService &ai,
                                   Toaster &toaster,
                                   Clipboard &clipboard,
                                   QObject *parent)
    : QObject(parent)
    , m_ai(ai)
    , m_toaster(toaster)
    , m_clipboard(clipboard)
{}

AiChatController::~AiChatController() = default;

void AiChatController::onInit()
{
    append(AiChatMessage{greeting, false});
}

void AiChatController::onClose()
{
    setInput(QString());
}

void AiChatController::togglePanel()
{
    setPanelOpen(!m_isPanelOpen);
}

void AiChatController::setPanelOpen(bool open)
{
    publish(this, m_isPanelOpen, open, &AiChatController::isPanelOpenChanged);
}

void AiChatController::setInput(const QString &input)
{
    publish(this, m_input, input, &AiChatController::inputChanged);
}

void AiChatController::setThinking(bool thinking)
{
    publish(this, m_isThinking, thinking, &AiChatController::isThinkingChanged);
}

void AiChatController::append(AiChatMessage message)
{
    // Done before storing, so messages() and messageAdded only ever carry filtered text.
    message.text = AiReplyText::forDisplay(message.text);
    m_messages.append(message);
    Q_EMIT messageAdded(m_messages.constLast());
}

QCoro::Task<> AiChatController::submitQuery()
{
    // A second submit while waiting returns here with the typed text left in place.
    if (m_isThinking)
        co_return;
    // Input of only spaces trims to empty and is ignored.
    const QString question = m_input.trimmed();
    if (question.isEmpty())
        co_return;
    append(AiChatMessage{question, true});
    setInput(QString());

    BusyScope busy(this, &AiChatController::setThinking);
    auto asking = m_ai.ask(question);
    const AiChatResponse reply = co_await asking;
    // After the await, the controller may no longer exist, so nothing of it is touched then.
    if (!busy.ownerAlive())
        co_return;
    // Snippets are replaced, not added to, so a reply with none clears the previous ones.
    m_snippets = reply.snippets;
    Q_EMIT snippetsChanged();
    append(AiChatMessage{reply.message, false});
}

void AiChatController::copyText(const QString &text)
{
    m_clipboard.setText(text);
    m_toaster.show(Toast{QStringLiteral("Copied"),
                         QStringLiteral("Snippet copied to clipboard"),
                         Toast::Position::Bottom,
                         Toast::Role::Success,
                         std::chrono::milliseconds(2000)});
}

} // namespace corvane::core
