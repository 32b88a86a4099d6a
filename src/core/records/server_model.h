#pragma once

#include "core/app/iso_date_time.h"
#include "core/records/port_forward.h"

#include <QString>
#include <QStringList>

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
    // The OpenSSH certificate of the private key, kept as the key is: a secret field beside
    // `privateKey`, or a file of its own beside `privateKeyPath` (never mirrored either).
    std::optional<QString> certificate;
    std::optional<QString> certificatePath;
    // Keep-alive of this server's connections, as ServerAliveInterval (seconds; 0 sends none)
    // and ServerAliveCountMax; unset means the defaults of KeepaliveSettings.
    std::optional<int> serverAliveInterval;
    std::optional<int> serverAliveCountMax;
    // The saved servers (by id) the connection jumps through, the first one reached directly.
    // Ids mean the same on every computer, so the chain travels with the record; readers that
    // do not know the field ignore it.
    QStringList jumpChain;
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
    // The JSON fields of the certificate, the keep-alive settings, written only when set.
    static constexpr const char *certificateField = "certificate";
    static constexpr const char *certificatePathField = "certificatePath";
    static constexpr const char *aliveIntervalField = "serverAliveInterval";
    static constexpr const char *aliveCountMaxField = "serverAliveCountMax";
    // The JSON field of `jumpChain`, written only when the chain is not empty.
    static constexpr const char *jumpChainField = "jumpChain";
    static constexpr const char *forwardsField = "forwards";

    nlohmann::ordered_json toJson() const;
    // Fails on a missing required key or a value of the wrong type.
    static ServerModel fromJson(const nlohmann::ordered_json &json);
};

} // namespace corvane::core
