#pragma once

#include <memory>

namespace corvane::core {

class AiApiService;

// The assistant: answers from the snippet library or the remote model through its API client.
class AiService final
{
public:
    explicit AiService(std::unique_ptr<AiApiService> api);
    ~AiService();

    AiApiService &api() const { return *m_api; }

private:
    std::unique_ptr<AiApiService> m_api;
};

} // namespace corvane::core
