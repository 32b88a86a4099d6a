#pragma once

#include "core/assistant/ai_snippet.h"

#include <QList>
#include <QString>

namespace corvane::core {

// The assistant's answer to one question: its text and the snippets shown under it, in order.
struct AiChatResponse
{
    QString message;
    QList<AiSnippet> snippets;

    friend bool operator==(const AiChatResponse &, const AiChatResponse &) = default;
};

} // namespace corvane::core
