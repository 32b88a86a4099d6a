/*
 * Builds, stores and reads one command run. create() stamps a new record from the clock and caps
 * its output, and toJson() writes the record with the duration rounded down to whole milliseconds.
 * fromJson() reads the record back: the string and date fields go through the shared field reader,
 * and the numeric and boolean fields go through a local lookup that demands the exact JSON type.
 * create() and fromJson() both pass the output through keptOutput(), so a record made by either
 * never holds more than keptOutputBytes of output.
 */
#include "core/records/command_model.h"

#include "core/app/clock.h"
#include "core/app/failure.h"
#include "core/app/json_fields.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

using json = nlohmann::ordered_json;

namespace {

// The type test is passed as a member-function pointer of the JSON class, so one helper serves
// both integers and booleans. A missing key and a value of the wrong type raise the same failure,
// which names the key.
const json &requiredField(const json &object, const char *key, bool (json::*isType)() const)
{
    const auto it = object.find(key);
    if (it == object.end() || !((*it).*isType)())
        throw Failure(
            QStringLiteral("Invalid command record: \"%1\" is missing").arg(QLatin1String(key)));
    return *it;
}

} // namespace

const QString CommandModel::cutMarker = QStringLiteral("… (output cut at 64 KiB)");

QString CommandModel::keptOutput(const QString &output)
{
    // A UTF-16 unit never takes more than three UTF-8 bytes: shorter text fits uncounted.
    if (output.size() * 3 <= keptOutputBytes)
        return output;
    // Only the UTF-8 length decides from here on. For example, 30,000 UTF-16 units of plain ASCII
    // fail the quick check (90,000 > 65,536) but encode to 30,000 bytes, so they are returned
    // whole below.
    const QByteArray bytes = output.toUtf8();
    if (bytes.size() <= keptOutputBytes)
        return output;
    // Back off continuation bytes so that the cut falls before a character's first byte.
    qsizetype end = keptOutputBytes;
    // bytes.at(end) is in range because bytes holds more than keptOutputBytes bytes. Example: a
    // three-byte character at bytes 65,534–65,536 has continuation bytes at 65,535 and 65,536, so
    // end steps back to 65,534 and the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    QString kept = QString::fromUtf8(bytes.constData(), end);
    // The newline puts the marker on its own line even when the cut falls mid-line.
    if (!kept.endsWith(QLatin1Char('\n')))
        kept += QLatin1Char('\n');
    return kept + cutMarker;
}

CommandModel CommandModel::create(QString command,
                                  std::chrono::microseconds duration,
                                  QString output,
                                  QString serverId,
                                  int exitCode,
                                  const Clock &clock)
{
    CommandModel record;
    // Ids are the creation time in milliseconds, so two records created in the same millisecond
    // get the same id.
    record.id = QString::number(clock.currentMSecsSinceEpoch());
    record.serverId = std::move(serverId);
    record.command = std::move(command);
    record.output = keptOutput(output);
    record.executedAt = IsoDateTime::now(clock);
    record.duration = duration;
    record.exitCode = exitCode;
    record.isSuccess = exitCode == 0;
    return record;
}

qint64 CommandModel::durationMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

json CommandModel::toJson() const
{
    return json{
        {"id", id.toStdString()},
        {"serverId", serverId.toStdString()},
        {"command", command.toStdString()},
        {"output", output.toStdString()},
        {"executedAt", executedAt.toString().toStdString()},
        {"duration", durationMs()},
        {"exitCode", exitCode},
        {"isSuccess", isSuccess},
    };
}

CommandModel CommandModel::fromJson(const json &object)
{
    const jsonfields::Reader in(object, QStringLiteral("command"));
    CommandModel record;
    record.id = in.requiredString("id");
    record.serverId = in.requiredString("serverId");
    record.command = in.requiredString("command");
    record.output = keptOutput(in.requiredString("output"));
    record.executedAt = in.requiredDateTime("executedAt");
    record.duration = std::chrono::milliseconds(
        requiredField(object, "duration", &json::is_number_integer).get<qint64>());
    record.exitCode = requiredField(object, "exitCode", &json::is_number_integer).get<int>();
    record.isSuccess = requiredField(object, "isSuccess", &json::is_boolean).get<bool>();
    return record;
}

} // namespace corvane::core
