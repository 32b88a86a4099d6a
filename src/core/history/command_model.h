#pragma once

#include "core/app/iso_date_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>

namespace corvane::core {

class Clock;

// The record of one command run on a server: what ran where, what it printed, when it ended,
// how long it took and how it exited.
class CommandModel
{
public:
    QString id;
    QString serverId;
    QString command;
    QString output;
    IsoDateTime executedAt;
    // Kept to the microsecond while the record is in memory; stored in whole milliseconds.
    std::chrono::microseconds duration{0};
    int exitCode = 0;
    bool isSuccess = true;

    // A record made now, identified by the time in milliseconds; it succeeded when the exit
    // status is 0.
    static CommandModel create(QString command,
                               std::chrono::microseconds duration,
                               QString output,
                               QString serverId,
                               int exitCode,
                               const Clock &clock);

    qint64 durationMs() const;

    nlohmann::ordered_json toJson() const;
    // Fails on a missing key or a value of the wrong type.
    static CommandModel fromJson(const nlohmann::ordered_json &json);

    friend bool operator==(const CommandModel &, const CommandModel &) = default;
};

} // namespace corvane::core
