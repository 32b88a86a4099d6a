#pragma once

#include <QObject>

namespace corvane::core {
class AiChatController;
}

namespace corvane::ui {

class AiChatPanel;
class AssistantOverlay;

// Puts the assistant into the window's overlay: the chat panel above the floating button, and
// the button and the panel kept in step with the controller's open flag both ways.
class AiChatWidget final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiChatWidget)

public:
    // Owned by the overlay.
    AiChatWidget(AssistantOverlay &overlay, core::AiChatController &controller);

    AiChatPanel *panel() const { return m_panel; }

private:
    AiChatPanel *m_panel;
};

} // namespace corvane::ui
