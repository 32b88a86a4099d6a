#pragma once

#include "core/assistant/ai_chat_message.h"

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace corvane::core {
class AiChatController;
}

namespace corvane::ui {

class ProgressRing;
class SnippetCard;

// The assistant's chat panel: the title with its close button, the conversation as bubbles of
// plain, selectable text, the latest reply's snippets in a row that scrolls sideways, and the
// input row. It only shows the controller's state, so a panel built again later shows the same
// conversation.
class AiChatPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiChatPanel)

public:
    explicit AiChatPanel(core::AiChatController &controller, QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *closeButton() const { return m_close; }
    QList<QLabel *> bubbles() const { return m_bubbles; }
    QList<SnippetCard *> snippetCards() const { return m_cards; }
    QWidget *thinkingIndicator() const { return m_thinking; }
    QWidget *snippetSection() const { return m_snippetSection; }

    // Widest a bubble gets in a panel of the given width.
    static int bubbleWidthFor(int panelWidth) { return panelWidth - 90; }
    static int cardWidthFor(int panelWidth) { return panelWidth * 55 / 100; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildConversation();
    QWidget *buildSnippets(QWidget *parent);
    QWidget *buildInputRow();

    void addBubble(const core::AiChatMessage &message);
    void showSnippets();
    void showThinking(bool thinking);
    void submit();
    void fitToWidth();
    void scrollToEnd();
    void restyle();

    core::AiChatController &m_controller;
    QToolButton *m_close = nullptr;
    QScrollArea *m_conversation = nullptr;
    QVBoxLayout *m_messages = nullptr;
    QWidget *m_thinking = nullptr;
    QList<QLabel *> m_bubbles;
    QWidget *m_snippetSection = nullptr;
    QHBoxLayout *m_cardRow = nullptr;
    QList<SnippetCard *> m_cards;
    QLineEdit *m_input = nullptr;
    QToolButton *m_send = nullptr;
    ProgressRing *m_sending = nullptr;
};

} // namespace corvane::ui
