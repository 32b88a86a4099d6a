#pragma once

#include <nlohmann/json.hpp>

namespace corvane::core {

// What the account backend answered to one request.
struct BackendResponse
{
    int status = 0;
    nlohmann::ordered_json body; // null when the answer had no body
};

} // namespace corvane::core
