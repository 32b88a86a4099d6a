/*
 * Creates, edits and converts server records. create() stamps a new record with a clock-derived id
 * and creation time, copyWith() applies a partial edit, and toJson() and fromJson() move the
 * record to and from JSON. The optional fields (key and certificate paths, certificate, keep-alive
 * settings, jump chain and forwards) are written only when they hold a value. The reader is
 * lenient where the writer is optional: a missing port reads as 22, a missing isActive reads as
 * true, and a jump chain or forward list it cannot make sense of shrinks rather than failing. A
 * missing required string or date still fails the whole record.
 */
#include "core/records/server_model.h"

#include "core/app/json_fields.h"
#include "core/app/system_clock.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

using json = nlohmann::ordered_json;

namespace {

// A forward another version wrote in a form this one does not know is left out rather than
// making the whole server unreadable.
std::vector<PortForward> forwardsFrom(const json &object)
{
    // An absent field and a field that is not an array both give an empty list.
    std::vector<PortForward> forwards;
    const auto field = object.find(ServerModel::forwardsField);
    if (field == object.end() || !field->is_array())
        return forwards;
    for (const json &entry : *field) {
        // Each entry is read on its own, so a bad entry drops only itself. For example, a list of
        // three entries where one has an unknown kind comes back with two.
        try {
            forwards.push_back(PortForward::fromJson(entry));
        } catch (const std::exception &) {
        }
    }
    return forwards;
}

} // namespace

ServerModel ServerModel::create(QString name, QString host, int port, QString username)
{
    // Delegates to the clock overload with the system clock, so both overloads build the record
    // the same way.
    return create(std::move(name), std::move(host), port, std::move(username), SystemClock());
}

ServerModel
ServerModel::create(QString name, QString host, int port, QString username, const Clock &clock)
{
    ServerModel server;
    // Ids come from the clock's milliseconds, so two servers created in the same millisecond share
    // an id.
    server.id = QString::number(clock.currentMSecsSinceEpoch());
    server.name = std::move(name);
    server.host = std::move(host);
    server.port = port;
    server.username = std::move(username);
    server.createdAt = IsoDateTime::now(clock);
    return server;
}

ServerModel ServerModel::copyWith(const Changes &changes) const
{
    // The edit starts from a full copy, so fields that Changes cannot name (paths, certificate,
    // keep-alive, jump chain, forwards, dates, isActive) carry over unchanged.
    ServerModel copy = *this;
    copy.name = changes.name.value_or(name);
    copy.host = changes.host.value_or(host);
    copy.port = changes.port.value_or(port);
    copy.username = changes.username.value_or(username);
    // The secrets are assigned only when given, which keeps the current optional, null included,
    // when the edit leaves them out.
    if (changes.password)
        copy.password = changes.password;
    if (changes.privateKey)
        copy.privateKey = changes.privateKey;
    if (changes.privateKeyPassphrase)
        copy.privateKeyPassphrase = changes.privateKeyPassphrase;
    return copy;
}

json ServerModel::toJson() const
{
    json record{
        {"id", id.toStdString()},
        {"name", name.toStdString()},
        {"host", host.toStdString()},
        {"port", port},
        {"username", username.toStdString()},
        {"password", jsonfields::nullable(password)},
        {"privateKey", jsonfields::nullable(privateKey)},
        {"privateKeyPassphrase", jsonfields::nullable(privateKeyPassphrase)},
        {"createdAt", createdAt.toString().toStdString()},
        {"lastConnected",
         lastConnected ? json(lastConnected->toString().toStdString()) : json(nullptr)},
        {"isActive", isActive},
    };
    // Each optional field is added only when set, so a record without them carries just the base
    // keys.
    if (privateKeyPath)
        record[keyPathField] = privateKeyPath->toStdString();
    if (certificate)
        record[certificateField] = certificate->toStdString();
    if (certificatePath)
        record[certificatePathField] = certificatePath->toStdString();
    if (serverAliveInterval)
        record[aliveIntervalField] = *serverAliveInterval;
    if (serverAliveCountMax)
        record[aliveCountMaxField] = *serverAliveCountMax;
    if (!jumpChain.isEmpty()) {
        json chain = json::array();
        for (const QString &hop : jumpChain)
            chain.push_back(hop.toStdString());
        record[jumpChainField] = std::move(chain);
    }
    if (!forwards.empty()) {
        json list = json::array();
        for (const PortForward &forward : forwards)
            list.push_back(forward.toJson());
        record[forwardsField] = std::move(list);
    }
    return record;
}

ServerModel ServerModel::fromJson(const json &object)
{
    const jsonfields::Reader in(object, QStringLiteral("server"));
    ServerModel server;
    server.id = in.requiredString("id");
    server.name = in.requiredString("name");
    server.host = in.requiredString("host");
    // A missing port reads as 22, which matches the field's default.
    server.port = in.optionalInt("port").value_or(22);
    server.username = in.requiredString("username");
    server.password = in.optionalString("password");
    server.privateKey = in.optionalString("privateKey");
    server.privateKeyPassphrase = in.optionalString("privateKeyPassphrase");
    server.privateKeyPath = in.optionalString(keyPathField);
    server.certificate = in.optionalString(certificateField);
    server.certificatePath = in.optionalString(certificatePathField);
    server.serverAliveInterval = in.optionalInt(aliveIntervalField);
    server.serverAliveCountMax = in.optionalInt(aliveCountMaxField);
    // A chain this reader cannot make sense of is dropped rather than failing the record.
    if (const auto chain = object.find(jumpChainField);
        chain != object.end() && chain->is_array()) {
        // Only string hops are kept, so a chain of ["1", 2, "3"] reads as ["1", "3"]. A value that
        // is not an array leaves the chain empty.
        for (const json &hop : *chain) {
            if (hop.is_string())
                server.jumpChain.append(QString::fromStdString(hop.get<std::string>()));
        }
    }
    server.createdAt = in.requiredDateTime("createdAt");
    server.lastConnected = in.optionalDateTime("lastConnected");
    server.isActive = in.optionalBool("isActive").value_or(true);
    // The forwards are read from the raw object, outside the field reader, so a bad forward list
    // cannot fail the record.
    server.forwards = forwardsFrom(object);
    return server;
}

} // namespace corvane::core
