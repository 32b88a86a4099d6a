#include "core/assistant/ai_chat_controller.h"

#include "core/app/published.h"

namespace corvane::core {

AiChatController::AiChatController(AiService &ai, QObject *parent)
    : QObject(parent)
    , m_ai(ai)
{}

void AiChatController::setOpen(bool open)
{
    publish(this, m_isOpen, open, &AiChatController::isOpenChanged);
}

} // namespace corvane::core
