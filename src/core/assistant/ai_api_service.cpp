#include "core/assistant/ai_api_service.h"

namespace corvane::core {

AiApiService::AiApiService(QUrl endpointUrl, QString token)
    : m_endpointUrl(std::move(endpointUrl))
    , m_token(std::move(token))
{}

} // namespace corvane::core
