#pragma once

#include "core/app/failure.h"

namespace corvane::core {

// A request to the backend that did not go through: no answer (status 0), a status outside
// 200..299, or a body that is not JSON.
class BackendFailure final : public Failure
{
public:
    BackendFailure(QString message, int status)
        : Failure(std::move(message))
        , m_status(status)
    {}

    int status() const noexcept { return m_status; }

private:
    int m_status = 0;
};

} // namespace corvane::core
