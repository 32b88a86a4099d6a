#pragma once

#include "core/app/clock.h"

#include <memory>

namespace corvane::core {

// The machine's own time.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 currentMSecsSinceEpoch() const override;

    // For an owner that keeps its clock and was given none.
    static std::shared_ptr<const Clock> orDefault(std::shared_ptr<const Clock> clock);
};

} // namespace corvane::core
