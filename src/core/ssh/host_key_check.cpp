/*
 * Checks the host key a freshly connected server presented against the known-hosts files, and
 * writes that key to them on request. checkHostKey first reads the server's key and its SHA-256
 * fingerprint into a HostKeyPrompt. It then asks libssh how that key compares with the known
 * entries: a match returns nothing, an unknown host returns the prompt, and a changed key or a
 * failed check throws Failure. trustHostKey writes the server's current key through libssh.
 */
#include "core/ssh/host_key_check.h"

#include "core/app/failure.h"
#include "core/ssh/ssh_handles.h"
#include "core/ssh/ssh_log.h"
#include "core/ssh/ssh_settings.h"

#include <QFile>
#include <QFileInfo>

namespace corvane::core::ssh {

namespace {

QString sessionError(ssh_session session)
{
    return QString::fromUtf8(ssh_get_error(session));
}

// Throws when the server has no key or the hash cannot be made, so every caller gets a complete
// prompt or nothing.
HostKeyPrompt describeServerKey(ssh_session session, const QString &host, int port)
{
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK)
        throw Failure(QStringLiteral("The server sent no host key: %1").arg(sessionError(session)));
    const KeyHandle key(raw);
    unsigned char *rawHash = nullptr;
    size_t hashLength = 0;
    if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &rawHash, &hashLength) != 0)
        throw Failure(QStringLiteral("Cannot compute the host key fingerprint"));
    const PublicKeyHash hash(rawHash);
    const LibsshString fingerprint(
        ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash.get(), hashLength));
    HostKeyPrompt prompt;
    prompt.host = host;
    prompt.port = port;
    prompt.keyType = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key.get())));
    prompt.fingerprint = QString::fromLatin1(fingerprint.get());
    return prompt;
}

// The file that holds the conflicting entry: the application's own when it names the host
// in clear, otherwise the user's (whose entries may be hashed).
QString fileToEdit(const SshSettings &settings, const QString &host, int port)
{
    // Entries for port 22 name the bare host; other ports use the bracketed form, so host db on
    // 2222 is matched as "[db]:2222".
    const QByteArray pattern
        = port == 22 ? host.toUtf8() : QStringLiteral("[%1]:%2").arg(host).arg(port).toUtf8();
    QFile file(settings.knownHostsFile);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            // The first space-separated field of a line lists host patterns separated by commas;
            // an exact match of one pattern marks the application's file as the one to edit.
            const QByteArray hosts = file.readLine().trimmed().split(' ').value(0);
            if (hosts.split(',').contains(pattern))
                return settings.knownHostsFile;
        }
    }
    // Also reached when the application's file cannot be opened, for example when it does not
    // exist yet.
    return settings.userKnownHostsFile;
}

// Never returns, which is why the CHANGED case below needs no break.
[[noreturn]] void refuseChangedKey(const HostKeyPrompt &presented, const SshSettings &settings)
{
    const QString file = fileToEdit(settings, presented.host, presented.port);
    qCWarning(lcSsh) << "host key of" << presented.host << presented.port
                     << "does not match the known one; refusing to connect";
    throw Failure(
        QStringLiteral("The host key of %1 port %2 has changed (it is now %3 %4). Someone may be "
                       "intercepting the connection (possible man-in-the-middle attack), or the "
                       "server's key was replaced. Nothing was sent. If you are sure the new key "
                       "is right, remove the old entry for this host from %5 and connect again.")
            .arg(presented.host)
            .arg(presented.port)
            .arg(presented.keyType, presented.fingerprint, file));
}

} // namespace

std::optional<HostKeyPrompt>
checkHostKey(ssh_session session, const SshSettings &settings, const QString &host, int port)
{
    // The key is described before the comparison, so a server with no key fails with that message
    // rather than a comparison result.
    const HostKeyPrompt presented = describeServerKey(session, host, port);
    switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
        return std::nullopt;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        qCInfo(lcSsh) << "unknown host key" << presented.keyType << presented.fingerprint << "for"
                      << host << port;
        return presented;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        refuseChangedKey(presented, settings);
    // An error, and any value the switch does not list, ends in the Failure below, which carries
    // libssh's last message.
    case SSH_KNOWN_HOSTS_ERROR:
        break;
    }
    throw Failure(QStringLiteral("Cannot check the host key: %1").arg(sessionError(session)));
}

void trustHostKey(ssh_session session, const SshSettings &settings)
{
    // The folder of the application's known-hosts file is created first; a failed update throws
    // with libssh's message.
    QDir().mkpath(QFileInfo(settings.knownHostsFile).absolutePath());
    if (ssh_session_update_known_hosts(session) != SSH_OK)
        throw Failure(QStringLiteral("Cannot remember the host key in %1: %2")
                          .arg(settings.knownHostsFile, sessionError(session)));
}

} // namespace corvane::core::ssh
