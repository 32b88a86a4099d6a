#pragma once

#include <QMetaType>
#include <QString>

namespace corvane::core {

// One bubble of the conversation: the user's question or the assistant's reply.
struct AiChatMessage
{
    QString text;
    bool isUser = false;

    friend bool operator==(const AiChatMessage &, const AiChatMessage &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::AiChatMessage)
