#pragma once

#include "core/app/iso_date_time.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane::core {

// The record of one administered server. The secret fields hold scrambled values: they mark
// which kind of login the server uses and travel with the record; the clear secrets are read
// from the credential vault when connecting.
class ServerModel
{
public:
    QString id;
    QString name;
    QString host;
    int port = 22;
    QString username;
    std::optional<QString> password;
    std::optional<QString> privateKey;
    std::optional<QString> privateKeyPassphrase;
    IsoDateTime createdAt;
    std::optional<IsoDateTime> lastConnected;
    bool isActive = true;

    // A new record identified by the current time in milliseconds.
    static ServerModel create(QString name, QString host, int port, QString username);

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

    nlohmann::ordered_json toJson() const;
    // Fails on a missing required key or a value of the wrong type.
    static ServerModel fromJson(const nlohmann::ordered_json &json);
};

} // namespace corvane::core
