#pragma once

#include "core/app/lifecycle.h"
#include "core/assistant/ai_chat_message.h"
#include "core/assistant/ai_snippet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace corvane::core {

class AiService;
class Clipboard;
class Toaster;

// The conversation of the floating assistant panel. It lives as long as the program, so the
// messages and the latest snippets survive closing the panel and moving between pages. Every
// text it holds is already made safe for display (AiReplyText::forDisplay).
class AiChatController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiChatController)
    Q_PROPERTY(bool isPanelOpen READ isPanelOpen WRITE setPanelOpen NOTIFY isPanelOpenChanged)
    Q_PROPERTY(bool isThinking READ isThinking NOTIFY isThinkingChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)

public:
    static inline const QString greeting = QStringLiteral(
        "Hello! Ask me for quick commands, SQL snippets, SSH examples, or copy/paste help for "
        "server tasks.");

    AiChatController(AiService &ai,
                     Toaster &toaster,
                     Clipboard &clipboard,
                     QObject *parent = nullptr);
    ~AiChatController() override;

    // Appends the greeting.
    void onInit() override;
    // Lets go of the text being typed.
    void onClose() override;

    void togglePanel();
    void setPanelOpen(bool open);

    // Sends the typed text and completes once the reply is shown. Ignored while a reply is
    // awaited (the typed text stays, to be sent afterwards), so answers never arrive out of
    // order; ignored too when only whitespace is typed.
    QCoro::Task<> submitQuery();
    // Puts a snippet on the clipboard; the assistant itself never runs anything.
    void copyText(const QString &text);

    bool isPanelOpen() const { return m_isPanelOpen; }
    bool isThinking() const { return m_isThinking; }
    const QList<AiChatMessage> &messages() const { return m_messages; }
    const QList<AiSnippet> &snippets() const { return m_snippets; }
    const QString &input() const { return m_input; }
    void setInput(const QString &input);

Q_SIGNALS:
    void isPanelOpenChanged(bool isPanelOpen);
    void isThinkingChanged(bool isThinking);
    void inputChanged(const QString &input);
    // A message was appended at the end.
    void messageAdded(const corvane::core::AiChatMessage &message);
    void snippetsChanged();

private:
    void append(AiChatMessage message);
    void setThinking(bool thinking);

    AiService &m_ai;
    Toaster &m_toaster;
    Clipboard &m_clipboard;

    bool m_isPanelOpen = false;
    bool m_isThinking = false;
    QList<AiChatMessage> m_messages;
    QList<AiSnippet> m_snippets;
    QString m_input;
};

} // namespace corvane::core
