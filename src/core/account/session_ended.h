#pragma once

#include "core/app/failure.h"

namespace corvane::core {

// The backend no longer accepts the session: the token and the stored user are gone, and the
// user has to sign in again.
class SessionEnded final : public Failure
{
public:
    using Failure::Failure;
};

} // namespace corvane::core
