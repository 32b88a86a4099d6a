#pragma once

#include "core/assistant/ai_chat_response.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::core {

class AiApiService;

// The assistant: answers from the built-in snippet library when the question names one of its
// topics, and otherwise from the remote model through its API client, together with a snippet
// set picked by keywords. Nothing it offers is ever run; snippets are for copying.
class AiService final
{
public:
    // One topic of the library: its keywords, found as plain substrings of the lower-cased
    // question ("ram" is found in "program"), and its answer.
    struct Rule
    {
        QStringList keywords;
        AiChatResponse response;
    };

    static inline const QString fallbackText
        = QStringLiteral("Here are some helpful commands for your VPS/server:");
    // The public host the network snippets test against.
    static inline const QString publicHost = QStringLiteral("google.com");

    explicit AiService(std::unique_ptr<AiApiService> api);
    ~AiService();

    AiApiService &api() const { return *m_api; }

    // Never fails: a remote failure is answered with its fixed text.
    QCoro::Task<AiChatResponse> ask(QString question);

    // The library's answer to the question, or nullopt when it names none of its topics.
    static std::optional<AiChatResponse> libraryAnswer(const QString &question);
    // The snippets shown with a remote answer, picked by the question's keywords.
    static QList<AiSnippet> remoteSnippets(const QString &question);
    static QList<AiSnippet> fallbackSnippets();
    // The library's topics, in the order they are tested.
    static const QList<Rule> &rules();

private:
    std::unique_ptr<AiApiService> m_api;
};

} // namespace corvane::core
