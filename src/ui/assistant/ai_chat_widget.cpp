/*
 * Creates the chat panel, hands it to the overlay, and keeps the overlay's open state and the
 * controller's flag in step: the overlay's toggles set the controller, and the controller's
 * changes set the overlay.
 */
#include "ui/assistant/ai_chat_widget.h"

#include "core/assistant/ai_chat_controller.h"
#include "ui/app/assistant_overlay.h"
#include "ui/assistant/ai_chat_panel.h"

namespace corvane::ui {

AiChatWidget::AiChatWidget(AssistantOverlay &overlay, core::AiChatController &controller)
    : QObject(&overlay)
    , m_panel(new AiChatPanel(controller))
{
    overlay.setPanel(m_panel);
    overlay.setPanelOpen(controller.isPanelOpen());
    connect(&overlay,
            &AssistantOverlay::panelToggled,
            &controller,
            &core::AiChatController::setPanelOpen);
    connect(&controller,
            &core::AiChatController::isPanelOpenChanged,
            &overlay,
            &AssistantOverlay::setPanelOpen);
}

} // namespace corvane::ui
