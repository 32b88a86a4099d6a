/*
 * Reads an OpenSSH certificate line. The second word is Base64-decoded, and the blob is walked
 * with SshWireReader in the wire order: type, nonce, the public-key fields, serial, kind, key id,
 * principals and the two validity bounds. The fields after the bounds are not read. The certified
 * key is rebuilt in plain public-key form by putting the plain type name in front of the key
 * fields copied from the blob. Any short or mismatched field makes parse() return nothing.
 */
#include "core/ssh/ssh_certificate.h"

#include <QtEndian>

#include <limits>

namespace corvane::core {

namespace {

// Reads the wire encoding of the certificate blob; every read fails once the blob runs out.
class SshWireReader final
{
public:
    // Holds only a reference, so the bytes must outlive the reader.
    explicit SshWireReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {}

    std::optional<QByteArray> string()
    {
        const std::optional<quint32> length = uint32();
        // The comparison is done in 64 bits, so a claimed length of 0xFFFFFFFF against ten
        // remaining bytes fails instead of wrapping.
        if (!length || *length > quint64(m_bytes.size() - m_at))
            return std::nullopt;
        const QByteArray value = m_bytes.mid(m_at, qsizetype(*length));
        m_at += qsizetype(*length);
        return value;
    }

    std::optional<quint32> uint32()
    {
        // A failed read leaves the position unchanged.
        if (m_bytes.size() - m_at < 4)
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return value;
    }

    std::optional<quint64> uint64()
    {
        if (m_bytes.size() - m_at < 8)
            return std::nullopt;
        const quint64 value = qFromBigEndian<quint64>(m_bytes.constData() + m_at);
        m_at += 8;
        return value;
    }

    qsizetype position() const { return m_at; }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

// How many strings (or mpints, encoded alike) of public key follow the nonce, by key type.
std::optional<int> publicKeyFields(const QByteArray &type)
{
    // The counts follow the key layouts: Ed25519 has one key string, RSA has e and n, ECDSA has
    // curve and point, sk-Ed25519 adds an application, sk-ECDSA has curve, point and application,
    // and DSA has p, q, g and y.
    if (type.startsWith("ssh-ed25519-cert"))
        return 1;
    if (type.startsWith("ssh-rsa-cert") || type.startsWith("ecdsa-sha2-"))
        return 2;
    if (type.startsWith("sk-ssh-ed25519-cert"))
        return 2;
    if (type.startsWith("sk-ecdsa-sha2-"))
        return 3;
    if (type.startsWith("ssh-dss-cert"))
        return 4;
    return std::nullopt;
}

std::optional<QDateTime> boundOf(quint64 seconds, bool isEnd)
{
    // Zero opens the window at the start, all ones leaves it open at the end.
    if ((isEnd && seconds == ~quint64(0)) || (!isEnd && seconds == 0)
        || seconds > quint64(std::numeric_limits<qint64>::max() / 1000))
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

} // namespace

std::optional<SshCertificate> SshCertificate::parse(const QString &text)
{
    // simplified() collapses runs of whitespace, so words holds type, Base64 and then any comment
    // words.
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    if (words.size() < 2 || !words[0].contains(QLatin1String("-cert-v01@openssh.com")))
        return std::nullopt;
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        words[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    SshCertificate certificate;
    certificate.type = words[0];
    certificate.blob = *decoded;
    SshWireReader in(certificate.blob);
    const std::optional<QByteArray> type = in.string();
    // The type inside the blob must match the type on the line.
    if (!type || *type != words[0].toLatin1())
        return std::nullopt;
    const std::optional<int> keyFields = publicKeyFields(*type);
    if (!keyFields || !in.string()) // the nonce
        return std::nullopt;
    const qsizetype keyStart = in.position();
    for (int field = 0; field < *keyFields; ++field) {
        if (!in.string())
            return std::nullopt;
    }
    QByteArray plainType = *type;
    plainType.chop(qsizetype(sizeof("-cert-v01@openssh.com")) - 1);
    char length[4];
    // The type string gets its four-byte big-endian length, 00 00 00 0B for "ssh-ed25519".
    qToBigEndian<quint32>(quint32(plainType.size()), length);
    certificate.publicKey = QByteArray(length, 4) + plainType
                            + certificate.blob.mid(keyStart, in.position() - keyStart);
    const auto serial = in.uint64();
    const auto kind = in.uint32();
    const auto keyId = in.string();
    const auto principals = in.string();
    const auto validAfter = in.uint64();
    const auto validBefore = in.uint64();
    // kind is checked for presence but not kept.
    if (!serial || !kind || !keyId || !principals || !validAfter || !validBefore)
        return std::nullopt;
    certificate.keyId = QString::fromUtf8(*keyId);
    SshWireReader names(*principals);
    // The principals are a packed list of strings. The loop stops at the first read that fails, so
    // a trailing fragment shorter than a full string is dropped silently.
    while (const auto name = names.string())
        certificate.principals << QString::fromUtf8(*name);
    // A zero start or an all-ones end leaves that bound empty.
    certificate.validAfter = boundOf(*validAfter, false);
    certificate.validBefore = boundOf(*validBefore, true);
    return certificate;
}

} // namespace corvane::core
