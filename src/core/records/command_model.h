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

    // The most output a record keeps, in UTF-8 bytes: a thousand records of a command that
    // printed megabytes would otherwise make every change of the history rewrite a huge file.
    static constexpr qsizetype keptOutputBytes = 64 * 1024;
    // The last line of an output that was cut to keptOutputBytes.
    static const QString cutMarker;

    // The output as a record keeps it: whole when it fits in keptOutputBytes, else its first
    // keptOutputBytes (never part of a character) followed by a line with cutMarker.
    static QString keptOutput(const QString &output);

    // A record made now, identified by the time in milliseconds; it succeeded when the exit
    // status is 0. The output is kept as keptOutput() gives it.
    static CommandModel create(QString command,
                               std::chrono::microseconds duration,
                               QString output,
                               QString serverId,
                               int exitCode,
                               const Clock &clock);

    qint64 durationMs() const;

    nlohmann::ordered_json toJson() const;
    // Fails on a missing key or a value of the wrong type. An output stored longer than a
    // record keeps (by an earlier version) is cut as keptOutput() cuts it.
    static CommandModel fromJson(const nlohmann::ordered_json &json);

    friend bool operator==(const CommandModel &, const CommandModel &) = default;
};

} // namespace corvane::core
