#include "core/sshconfig/ssh_key_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace corvane::core {

namespace {

const QString keyFileOpenSshBegin = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----");
const QString keyFileOpenSshEnd = QStringLiteral("-----END OPENSSH PRIVATE KEY-----");

// The OpenSSH key format names its cipher right after the magic: "none" when the key is
// stored in the clear.
bool openSshKeyIsEncrypted(const QString &keyText)
{
    const qsizetype begin = keyText.indexOf(keyFileOpenSshBegin);
    const qsizetype end = keyText.indexOf(keyFileOpenSshEnd);
    if (begin < 0 || end < begin)
        return false;
    const qsizetype bodyStart = begin + keyFileOpenSshBegin.size();
    const QByteArray body = QByteArray::fromBase64(
        keyText.sliced(bodyStart, end - bodyStart).toLatin1().simplified().replace(' ', ""));
    static const QByteArray magic("openssh-key-v1", 15); // with its terminating zero
    if (!body.startsWith(magic) || body.size() < magic.size() + 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(body.constData() + magic.size());
    const QByteArray cipher = body.mid(magic.size() + 4, qsizetype(length));
    return cipher != "none";
}

} // namespace

bool SshKeyFile::isEncrypted(const QString &keyText)
{
    if (keyText.contains(QLatin1String("-----BEGIN ENCRYPTED PRIVATE KEY-----"))
        || keyText.contains(QLatin1String("Proc-Type: 4,ENCRYPTED")))
        return true;
    return openSshKeyIsEncrypted(keyText);
}

SshKeyFile SshKeyFile::load(const QString &path)
{
    SshKeyFile key;
    const QFileInfo info(path);
    if (!info.exists()) {
        key.problem = QStringLiteral("the key file %1 does not exist").arg(path);
        return key;
    }
    QFile file(path);
    // Only a regular file: opening a FIFO or a device would wait, or read without end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        key.problem = QStringLiteral("the key file %1 cannot be read").arg(path);
        return key;
    }
    const QByteArray bytes = file.read(largestKey + 1);
    const QString text = QString::fromUtf8(bytes);
    if (bytes.size() > largestKey || !text.contains(QLatin1String("PRIVATE KEY-----"))) {
        key.problem = QStringLiteral("%1 is not a private key").arg(path);
        return key;
    }
    key.text = text;
    key.needsPassphrase = isEncrypted(text);
    return key;
}

} // namespace corvane::core
