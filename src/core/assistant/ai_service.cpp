#include "core/assistant/ai_service.h"

#include "core/assistant/ai_api_service.h"

namespace corvane::core {

AiService::AiService(std::unique_ptr<AiApiService> api)
    : m_api(std::move(api))
{}

AiService::~AiService() = default;

} // namespace corvane::core
