/*
 * Runs the server side of a SOCKS5 handshake as a small state machine that feed() drives with
 * whatever bytes have arrived. Bytes it has parsed are removed from input, and answers are
 * appended to reply. m_phase moves from greeting to request to done. fail() stores the reason and
 * jumps to done, so any later feed() only answers needMore. Once feed() returns connect, the
 * caller opens the target and sends connectReply() with the outcome.
 */
#include "core/ssh/socks5_handshake.h"

#include <QHostAddress>

namespace corvane::core::ssh {

namespace {

constexpr char version = 0x05;
constexpr char noAuthentication = 0x00;
constexpr char noAcceptableMethod = char(0xFF);
constexpr char connectCommand = 0x01;
constexpr char ipv4 = 0x01;
constexpr char domainName = 0x03;
constexpr char ipv6 = 0x04;

quint8 byteAt(const QByteArray &bytes, qsizetype index)
{
    return quint8(bytes.at(index));
}

} // namespace

QByteArray Socks5Handshake::connectReply(char code)
{
    // The bound address is of no use to a client of a forward; zeros are what most servers send.
    QByteArray reply;
    // The reply holds version, code, a reserved zero and address type IPv4.
    reply.append(version).append(code).append(char(0)).append(ipv4);
    // A zero IPv4 address and a zero port make the reply ten bytes long.
    reply.append(6, char(0));
    return reply;
}

Socks5Handshake::Step Socks5Handshake::fail(QByteArray &reply, QByteArray answer, QString problem)
{
    reply.append(answer);
    m_problem = std::move(problem);
    m_phase = Phase::done;
    return Step::failed;
}

Socks5Handshake::Step Socks5Handshake::feed(QByteArray &input, QByteArray &reply)
{
    // The greeting is version, method count, then one byte per method. For example, 05 02 00 02
    // needs all four bytes before it is judged.
    if (m_phase == Phase::greeting) {
        if (input.size() < 2)
            return Step::needMore;
        if (input.at(0) != version)
            return fail(reply, {}, QStringLiteral("not a SOCKS5 client"));
        const qsizetype methods = byteAt(input, 1);
        if (input.size() < 2 + methods)
            return Step::needMore;
        const bool acceptable = input.mid(2, methods).contains(noAuthentication);
        input.remove(0, 2 + methods);
        if (!acceptable) {
            return fail(reply,
                        QByteArray().append(version).append(noAcceptableMethod),
                        QStringLiteral("the client offers no login-free method"));
        }
        // No return here, so a request the client pipelined behind its greeting is parsed in the
        // same call.
        reply.append(version).append(noAuthentication);
        m_phase = Phase::request;
    }
    // The request header is version, command, reserved, address type, plus at least one address
    // byte, so five bytes is the least worth looking at.
    if (m_phase != Phase::request || input.size() < 5)
        return Step::needMore;
    if (input.at(0) != version)
        return fail(reply, {}, QStringLiteral("not a SOCKS5 request"));
    qsizetype addressLength = 0;
    qsizetype addressStart = 4;
    switch (input.at(3)) {
    case ipv4:
        addressLength = 4;
        break;
    case ipv6:
        addressLength = 16;
        break;
    case domainName:
        addressLength = byteAt(input, 4);
        addressStart = 5;
        break;
    default:
        return fail(
            reply, connectReply(addressTypeNotSupported), QStringLiteral("unknown address type"));
    }
    // Two port bytes follow the address. For a domain of 11 bytes the total is 5 + 11 + 2 = 18.
    const qsizetype total = addressStart + addressLength + 2;
    if (input.size() < total)
        return Step::needMore;
    const QByteArray address = input.mid(addressStart, addressLength);
    // The port is big-endian: 01 BB gives 443.
    m_port = quint16(byteAt(input, addressStart + addressLength) << 8
                     | byteAt(input, addressStart + addressLength + 1));
    const char command = input.at(1);
    const char type = input.at(3);
    // The whole request is consumed before the command is judged, so what stays in input belongs
    // to the connection.
    input.remove(0, total);
    if (command != connectCommand) {
        return fail(
            reply, connectReply(commandNotSupported), QStringLiteral("only CONNECT is supported"));
    }
    if (type == ipv4) {
        m_host = QHostAddress(quint32(byteAt(address, 0)) << 24 | quint32(byteAt(address, 1)) << 16
                              | quint32(byteAt(address, 2)) << 8 | quint32(byteAt(address, 3)))
                     .toString();
    } else if (type == ipv6) {
        // QHostAddress reads exactly 16 bytes here, the length checked above.
        m_host = QHostAddress(reinterpret_cast<const quint8 *>(address.constData())).toString();
    } else {
        m_host = QString::fromUtf8(address);
    }
    // Only a domain of length zero can give an empty host.
    if (m_host.isEmpty())
        return fail(reply, connectReply(generalFailure), QStringLiteral("empty host name"));
    m_phase = Phase::done;
    return Step::connect;
}

} // namespace corvane::core::ssh
