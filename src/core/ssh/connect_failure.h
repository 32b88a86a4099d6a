#pragma once

#include "core/app/failure.h"

namespace corvane::core {

// A connection that could not be made, with the step that refused it. Only a failure to
// reach the server may go away by itself; a host key or login the server refuses will be
// refused again, so trying again on a timer would only lock the account or hide an attack.
class ConnectFailure final : public Failure
{
public:
    enum class Stage { transport, hostKey, login };

    ConnectFailure(Stage stage, QString message)
        : Failure(std::move(message))
        , m_stage(stage)
    {}

    Stage stage() const noexcept { return m_stage; }
    // True when the same attempt may succeed later without anyone changing anything.
    bool isTransient() const noexcept { return m_stage == Stage::transport; }

    // The stage of any failure: those that are not ConnectFailures count as transport.
    static Stage stageOf(const std::exception &error)
    {
        if (const auto *failure = dynamic_cast<const ConnectFailure *>(&error))
            return failure->stage();
        return Stage::transport;
    }

private:
    Stage m_stage;
};

} // namespace corvane::core
