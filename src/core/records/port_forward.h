#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace corvane::core {

// One port forward kept with a server record, like OpenSSH's -L, -R and -D:
// - local: this computer listens on bindAddress:bindPort, and every connection is carried to
//   targetHost:targetPort as the server sees it;
// - remote: the server listens on bindAddress:bindPort, and every connection comes back to
//   targetHost:targetPort as this computer sees it;
// - dynamic: this computer runs a SOCKS5 proxy on bindAddress:bindPort whose connections leave
//   from the server.
struct PortForward
{
    enum class Kind { local, remote, dynamic };

    static inline const QString loopback = QStringLiteral("127.0.0.1");

    Kind kind = Kind::local;
    // Loopback unless the user typed another address.
    QString bindAddress = loopback;
    int bindPort = 0;
    // Unused for dynamic forwards: each SOCKS client names its own target.
    QString targetHost;
    int targetPort = 0;

    // A listener on this computer that other machines can reach: worth a warning.
    bool listensBeyondLoopback() const;
    // What is missing or out of range, in the user's words; empty when the forward can start.
    QString problem() const;
    // "L 127.0.0.1:8080 → db:3306", "R 127.0.0.1:9000 → localhost:3000", "D 127.0.0.1:1080".
    QString summary() const;

    // host:port, with brackets around an IPv6 address.
    static QString endpoint(const QString &host, int port);
    static QString kindName(Kind kind);
    static Kind kindFromName(const QString &name);

    nlohmann::ordered_json toJson() const;
    // Fails on a missing key, a value of the wrong type or an unknown kind.
    static PortForward fromJson(const nlohmann::ordered_json &json);

    friend bool operator==(const PortForward &, const PortForward &) = default;
};

} // namespace corvane::core
