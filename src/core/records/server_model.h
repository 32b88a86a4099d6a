#pragma once

#include "core/app/iso_date_time.h"
#include "core/records/port_forward.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace corvane::core {

class Clock;

// The record of one administered server. A secret field that is not null marks which kind of
// login the server uses; the secrets themselves are read from the credential vault when
// connecting. The field holds the scrambled secret where the record travels (the backend
// mirror, and fresh from the form), but only `secretMarker` in the local store.
class ServerModel
{
public:
    // Stands in for a secret kept in the vault. "@" lies outside the Base64 alphabet, so the
    // marker can never be mistaken for a scrambled secret.
    static inline const QString secretMarker = QStringLiteral("@vault");

    QString id;
    QString name;
    QString host;
    int port = 22;
    QString username;
    std::optional<QString> password;
    std::optional<QString> privateKey;
    std::optional<QString> privateKeyPassphrase;
    // A key kept in its own file on this computer (as an import from the OpenSSH configuration
    // leaves it), read from there on each connect. The path means nothing on another computer
    // and is never mirrored; readers that do not know the field ignore it.
    std::optional<QString> privateKeyPath;
    // The port forwards kept with this server; a field of our own that other readers ignore,
    // written only when there are any.
    std::vector<PortForward> forwards;
    IsoDateTime createdAt;
    std::optional<IsoDateTime> lastConnected;
    bool isActive = true;

    // A new record identified by the time in milliseconds, the system's unless a clock is given.
    static ServerModel create(QString name, QString host, int port, QString username);
    static ServerModel
    create(QString name, QString host, int port, QString username, const Clock &clock);

    struct Changes
    {
        std::optional<QString> name;
        std::optional<QString> host;
        std::optional<int> port;
        std::optional<QString> username;
        std::optional<QString> password;
        std::optional<QString> privateKey;
        std::optional<QString> privateKeyPassphrase;
    };
    // Each given field replaces the current one; absent fields are kept, so a field can be
    // changed but never cleared through this.
    ServerModel copyWith(const Changes &changes) const;

    // The JSON field of `privateKeyPath`, written only when set.
    static constexpr const char *keyPathField = "privateKeyPath";
    static constexpr const char *forwardsField = "forwards";

    nlohmann::ordered_json toJson() const;
    // Fails on a missing required key or a value of the wrong type.
    static ServerModel fromJson(const nlohmann::ordered_json &json);
};

} // namespace corvane::core
