#pragma once

#include <QProcess>
#include <QStringList>

namespace corvane::test {

// A network of its own with nothing but a loopback interface, for servers that nothing on
// this machine can reach directly. It lives as long as this object (a sleeping process holds
// it). Needs root, as the test servers do.
class NetworkNamespace final
{
public:
    // Throws core::Failure when the namespace cannot be made.
    NetworkNamespace();
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace &) = delete;
    NetworkNamespace &operator=(const NetworkNamespace &) = delete;

    // The program and leading arguments that start a command inside the namespace.
    QString launcher() const { return QStringLiteral("nsenter"); }
    QStringList launcherArguments() const;
    // A blocking TCP connection to 127.0.0.1:port inside the namespace, or -1.
    int connectInside(quint16 port) const;

private:
    QProcess m_holder;
};

} // namespace corvane::test
