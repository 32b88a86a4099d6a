#pragma once

#include <QDateTime>

namespace corvane::core {

// Where "now" comes from. Whatever stamps, names or measures by the time asks one of these, so
// that a test can set the time instead of waiting for it to pass.
class Clock
{
public:
    virtual ~Clock() = default;

    // The local date and time.
    virtual QDateTime now() const = 0;
    virtual qint64 currentMSecsSinceEpoch() const = 0;
};

} // namespace corvane::core
