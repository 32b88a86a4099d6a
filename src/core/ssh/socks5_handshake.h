#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::core::ssh {

// The server side of a SOCKS5 handshake (RFC 1928) up to the CONNECT request: the method
// "no authentication" only, the CONNECT command only, and IPv4, IPv6 and domain-name
// targets. Bytes are fed as they arrive; what is to be answered is appended to the reply.
class Socks5Handshake final
{
public:
    enum class Step {
        needMore, // wait for more bytes
        connect,  // the request is complete: open a connection to host():port()
        failed,   // send the reply, then close the connection
    };

    // RFC 1928 reply codes used here.
    static constexpr char succeeded = 0x00;
    static constexpr char generalFailure = 0x01;
    static constexpr char notAllowed = 0x02;
    static constexpr char connectionRefused = 0x05;
    static constexpr char commandNotSupported = 0x07;
    static constexpr char addressTypeNotSupported = 0x08;

    // Consumes what it can of input (what is left belongs to the connection itself).
    Step feed(QByteArray &input, QByteArray &reply);

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }
    // Why the handshake failed, for the log.
    const QString &problem() const { return m_problem; }

    // The answer to the CONNECT request once the connection is made or refused.
    static QByteArray connectReply(char code);

private:
    Step fail(QByteArray &reply, QByteArray answer, QString problem);

    enum class Phase { greeting, request, done };
    Phase m_phase = Phase::greeting;
    QString m_host;
    quint16 m_port = 0;
    QString m_problem;
};

} // namespace corvane::core::ssh
