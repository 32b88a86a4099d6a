/*
 * Checks, describes and stores a single port forward. problem() validates only the fields that
 * matter for the forward's kind, and summary() uses endpoint() to render the forward for display.
 * kindName() and kindFromName() map the enum to and from the names that toJson() writes and
 * fromJson() reads. A dynamic forward writes no target fields, and fromJson() fills any absent
 * optional field with the loopback address, an empty host or port 0, so a stored forward can be
 * read back even when problem() would reject it.
 */
#include "core/records/port_forward.h"

#include "core/app/failure.h"
#include "core/app/json_fields.h"

#include <QHostAddress>

#include <nlohmann/json.hpp>

namespace corvane::core {

using json = nlohmann::ordered_json;

namespace {

bool validForwardPort(int port, bool zeroAllowed)
{
    // Port 0 passes only when zeroAllowed is set; 65535 is the largest TCP port.
    return port >= (zeroAllowed ? 0 : 1) && port <= 65535;
}

} // namespace

QString PortForward::endpoint(const QString &host, int port)
{
    // An IPv6 address needs brackets to keep its colons apart from the port's.
    if (host.contains(QLatin1Char(':')))
        return QStringLiteral("[%1]:%2").arg(host).arg(port);
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

bool PortForward::listensBeyondLoopback() const
{
    // A remote forward's listener runs on the server, so it never counts as a listener on this
    // computer.
    if (kind == Kind::remote)
        return false;
    const QString address = bindAddress.trimmed();
    if (address.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    const QHostAddress parsed(address);
    return parsed.isNull() || !parsed.isLoopback();
}

QString PortForward::problem() const
{
    if (bindAddress.trimmed().isEmpty())
        return QStringLiteral("Enter the address to listen on");
    // Port 0 lets the system pick a free port, which only makes sense for our own listeners.
    if (!validForwardPort(bindPort, kind != Kind::remote))
        return QStringLiteral("The port to listen on must be between 1 and 65535");
    // A dynamic forward has no fixed target, so only its listener is checked.
    if (kind == Kind::dynamic)
        return {};
    if (targetHost.trimmed().isEmpty())
        return QStringLiteral("Enter the host to connect to");
    if (!validForwardPort(targetPort, false))
        return QStringLiteral("The port to connect to must be between 1 and 65535");
    return {};
}

QString PortForward::summary() const
{
    const QString listener = endpoint(bindAddress, bindPort);
    switch (kind) {
    case Kind::local:
        return QStringLiteral("L %1 → %2").arg(listener, endpoint(targetHost, targetPort));
    case Kind::remote:
        return QStringLiteral("R %1 → %2").arg(listener, endpoint(targetHost, targetPort));
    case Kind::dynamic:
        return QStringLiteral("D %1").arg(listener);
    }
    // Reached only when kind holds a value outside the three enumerators.
    return listener;
}

QString PortForward::kindName(Kind kind)
{
    switch (kind) {
    case Kind::local:
        return QStringLiteral("local");
    case Kind::remote:
        return QStringLiteral("remote");
    case Kind::dynamic:
        return QStringLiteral("dynamic");
    }
    // Reached only for a value outside the enum. kindFromName() never matches the empty name this
    // returns.
    return {};
}

PortForward::Kind PortForward::kindFromName(const QString &name)
{
    for (const Kind kind : {Kind::local, Kind::remote, Kind::dynamic}) {
        if (kindName(kind) == name)
            return kind;
    }
    // The comparison is case-sensitive, so "Local" is rejected here, just as an unknown name is.
    throw Failure(QStringLiteral("Unknown kind of port forward: %1").arg(name));
}

json PortForward::toJson() const
{
    json record{
        {"kind", kindName(kind).toStdString()},
        {"bindAddress", bindAddress.toStdString()},
        {"bindPort", bindPort},
    };
    if (kind != Kind::dynamic) {
        record["targetHost"] = targetHost.toStdString();
        record["targetPort"] = targetPort;
    }
    return record;
}

PortForward PortForward::fromJson(const json &object)
{
    const jsonfields::Reader in(object, QStringLiteral("port forward"));
    PortForward forward;
    forward.kind = kindFromName(in.requiredString("kind"));
    forward.bindAddress = in.optionalString("bindAddress").value_or(loopback);
    forward.bindPort = in.optionalInt("bindPort").value_or(0);
    forward.targetHost = in.optionalString("targetHost").value_or(QString());
    forward.targetPort = in.optionalInt("targetPort").value_or(0);
    return forward;
}

} // namespace corvane::core
