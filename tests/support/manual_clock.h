#pragma once

#include "core/app/clock.h"

namespace corvane::test {

// A clock that stands still until the test moves it.
class ManualClock final : public core::Clock
{
public:
    explicit ManualClock(QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(10, 30)))
        : m_now(std::move(now))
    {}

    QDateTime now() const override { return m_now; }
    qint64 currentMSecsSinceEpoch() const override { return m_now.toMSecsSinceEpoch(); }

    void setNow(QDateTime now) { m_now = std::move(now); }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};

} // namespace corvane::test
