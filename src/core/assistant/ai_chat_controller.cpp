#include "core/assistant/ai_chat_controller.h"

namespace corvane::core {

AiChatController::AiChatController(AiService &ai, QObject *parent)
    : QObject(parent)
    , m_ai(ai)
{}

void AiChatController::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    Q_EMIT isOpenChanged(open);
}

} // namespace corvane::core
