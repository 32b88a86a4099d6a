#include "core/ssh/ssh_authenticator.h"

#include "core/app/failure.h"
#include "core/ssh/ssh_certificate.h"
#include "core/ssh/ssh_credentials.h"
#include "core/ssh/ssh_handles.h"
#include "core/ssh/ssh_log.h"

#include <QDateTime>
#include <QStringList>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvane::core::ssh {

namespace {

void wipe(std::optional<QByteArray> &secret)
{
    if (secret && !secret->isEmpty())
        explicit_bzero(secret->data(), size_t(secret->size()));
}

// PAM asks for the password this many times at most before it gives up on its own.
constexpr int maxKeyboardInteractiveRounds = 8;

// Without a passphrase, an encrypted key must fail to parse: left alone, OpenSSL would ask
// for one on the terminal and block the worker thread.
int refusePassphrasePrompt(const char *, char *, size_t, int, int, void *)
{
    return -1;
}

// Whether something listens on the agent's socket: tells a stale SSH_AUTH_SOCK (the agent
// ended, the session that started it is gone) apart from an agent whose keys were refused.
// Connecting to a local socket succeeds or fails at once, so nothing here waits.
bool agentAnswers(const QByteArray &path)
{
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered
        = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

// "lead (note; note)", or the lead alone without notes.
QString withNotes(const QString &lead, QStringList notes)
{
    notes.removeAll(QString());
    return notes.isEmpty()
               ? lead
               : lead + QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
}

} // namespace

SshCredentials::~SshCredentials()
{
    wipe(password);
    wipe(privateKey);
    wipe(passphrase);
}

namespace {

QString certificateDate(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
}

// Why a server refuses a certificate that it could otherwise take, as far as this side sees.
QString certificateRefusal(const SshCertificate &certificate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (certificate.isExpiredAt(now))
        return QStringLiteral("the server refused the certificate: it expired on %1")
            .arg(certificateDate(*certificate.validBefore));
    if (certificate.isNotYetValidAt(now))
        return QStringLiteral("the server refused the certificate: it is valid only from %1")
            .arg(certificateDate(*certificate.validAfter));
    return QStringLiteral("the server refused the certificate");
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

int importPrivateKey(const SshCredentials &credentials, const QByteArray &text, ssh_key *key)
{
    const auto &passphrase = credentials.passphrase;
    return ssh_pki_import_privkey_base64(text.constData(),
                                         passphrase ? passphrase->constData() : nullptr,
                                         &refusePassphrasePrompt,
                                         nullptr,
                                         key);
}

} // namespace

SshAuthenticator::SshAuthenticator(ssh_session session, const SshCredentials &credentials)
    : m_session(session)
    , m_credentials(credentials)
{}

void SshAuthenticator::run()
{
    const int none = ssh_userauth_none(m_session, nullptr);
    if (none == SSH_AUTH_SUCCESS)
        return;
    if (none == SSH_AUTH_ERROR)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    refreshMethods();

    // The agent comes last: a server's own secrets are what the user chose for it, and every
    // key the agent offers first would count against the server's limit of attempts.
    if (tryKey() || tryPassword() || tryKeyboardInteractive() || tryAgent())
        return;
    throw Failure(refusal());
}

bool SshAuthenticator::hasOwnCredential() const
{
    return m_credentials.password
           || (m_credentials.privateKey && !m_credentials.privateKey->isEmpty());
}

QString SshAuthenticator::refusal() const
{
    const bool wantsPassword = m_methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE);
    const QString agent = agentNote();
    if (wantsPassword && !m_credentials.password) {
        const QString passwordMissing = QStringLiteral("Password required but not provided");
        if (m_keyUnreadable)
            return withNotes(passwordMissing,
                             {QStringLiteral("the private key could not be read: wrong "
                                             "passphrase or unknown format"),
                              agent});
        if (m_keyRejected || !m_certificateProblem.isEmpty())
            return withNotes(passwordMissing, {keyRefusal(), agent});
        return withNotes(passwordMissing, {agent});
    }
    if (m_keyUnreadable)
        return withNotes(QStringLiteral("The private key could not be read"),
                         {QStringLiteral("wrong passphrase or unknown format"), agent});
    if ((m_keyRejected || !m_certificateProblem.isEmpty()) && !m_credentials.password)
        return withNotes(capitalised(keyRefusal()), {agent});
    if (m_credentials.password && wantsPassword)
        return withNotes(QStringLiteral("Permission denied: wrong user name or password"), {agent});
    if (!hasOwnCredential()) {
        switch (m_agent) {
        case Agent::absent:
            return QStringLiteral("No password, private key or SSH agent is available");
        case Agent::refused:
            return QStringLiteral("Permission denied: the SSH agent holds no key the server "
                                  "accepts");
        case Agent::unreachable:
            return QStringLiteral("Permission denied: ") + agent;
        case Agent::unused:
            break;
        }
    }
    return withNotes(QStringLiteral("Permission denied: the server offers no login method that "
                                    "matches the stored credentials"),
                     {agent});
}

// What the agent adds to a refusal: nothing when it was never asked, unless it was the only
// means left.
QString SshAuthenticator::agentNote() const
{
    switch (m_agent) {
    case Agent::absent:
        return hasOwnCredential() ? QString()
                                  : QStringLiteral("no private key or SSH agent is available");
    case Agent::unused:
        return QString();
    case Agent::unreachable:
        return QStringLiteral("the SSH agent at %1 does not answer")
            .arg(QString::fromLocal8Bit(m_credentials.agentSocket));
    case Agent::refused:
        return QStringLiteral("the SSH agent holds no key the server accepts");
    }
    return QString();
}

// The certificate's fate says more than the bare key's: with a certificate, the bare key is
// usually not authorised on its own at all.
QString SshAuthenticator::keyRefusal() const
{
    if (!m_certificateProblem.isEmpty())
        return m_certificateProblem;
    return QStringLiteral("the server did not accept the private key");
}

int SshAuthenticator::refreshMethods()
{
    m_methods = ssh_userauth_list(m_session, nullptr);
    return m_methods;
}

bool SshAuthenticator::tryKey()
{
    const auto &text = m_credentials.privateKey;
    if (!text || text->isEmpty())
        return false;
    ssh_key raw = nullptr;
    if (importPrivateKey(m_credentials, *text, &raw) != SSH_OK) {
        qCInfo(lcSsh) << "private key could not be parsed; going on without it";
        m_keyUnreadable = true;
        return false;
    }
    const KeyHandle key(raw);
    if (!(m_methods & SSH_AUTH_METHOD_PUBLICKEY))
        return false;
    if (tryCertificate(*text))
        return true;
    if (!(m_methods & SSH_AUTH_METHOD_PUBLICKEY))
        return false;
    const int rc = ssh_userauth_publickey(m_session, nullptr, key.get());
    if (rc == SSH_AUTH_ERROR)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (rc == SSH_AUTH_PARTIAL)
        refreshMethods();
    else
        m_keyRejected = true;
    qCInfo(lcSsh) << "public key not accepted" << (rc == SSH_AUTH_PARTIAL ? "(partial)" : "");
    return false;
}

// Offers the key with its certificate attached; the key is read once more for it, so that the
// bare key can still be offered afterwards.
bool SshAuthenticator::tryCertificate(const QByteArray &keyText)
{
    const auto &text = m_credentials.certificate;
    if (!text || text->trimmed().isEmpty())
        return false;
    const std::optional<SshCertificate> certificate
        = SshCertificate::parse(QString::fromUtf8(*text));
    ssh_key rawCertificate = nullptr;
    if (!certificate
        || ssh_pki_import_cert_base64(certificate->base64().constData(),
                                      ssh_key_type_from_name(certificate->type.toLatin1()),
                                      &rawCertificate)
               != SSH_OK) {
        qCInfo(lcSsh) << "certificate could not be read; going on without it";
        m_certificateProblem = QStringLiteral("the certificate could not be read");
        return false;
    }
    const KeyHandle certificateKey(rawCertificate);
    ssh_key rawKey = nullptr;
    if (importPrivateKey(m_credentials, keyText, &rawKey) != SSH_OK)
        return false;
    const KeyHandle key(rawKey);
    // libssh attaches any certificate to any key; the server would only refuse the pair.
    char *keyBase64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &keyBase64) != SSH_OK)
        return false;
    const LibsshString ownKey(keyBase64);
    if (QByteArray::fromBase64(QByteArray(ownKey.get())) != certificate->publicKey
        || ssh_pki_copy_cert_to_privkey(certificateKey.get(), key.get()) != SSH_OK) {
        qCInfo(lcSsh) << "certificate does not match the private key";
        m_certificateProblem = QStringLiteral("the certificate does not belong to the private key");
        return false;
    }
    const int rc = ssh_userauth_publickey(m_session, nullptr, key.get());
    if (rc == SSH_AUTH_ERROR)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    if (rc == SSH_AUTH_SUCCESS) {
        qCInfo(lcSsh) << "logged in with the certificate" << certificate->keyId;
        return true;
    }
    if (rc == SSH_AUTH_PARTIAL) {
        refreshMethods();
        return false;
    }
    m_certificateProblem = certificateRefusal(*certificate);
    qCInfo(lcSsh) << "certificate not accepted:" << m_certificateProblem;
    return false;
}

bool SshAuthenticator::tryPassword()
{
    if (!m_credentials.password || !(m_methods & SSH_AUTH_METHOD_PASSWORD))
        return false;
    const int rc = ssh_userauth_password(m_session, nullptr, m_credentials.password->constData());
    if (rc == SSH_AUTH_ERROR)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    if (rc == SSH_AUTH_PARTIAL)
        refreshMethods();
    return rc == SSH_AUTH_SUCCESS;
}

bool SshAuthenticator::tryAgent()
{
    const QByteArray &socket = m_credentials.agentSocket;
    if (socket.isEmpty())
        return false;
    if (!(m_methods & SSH_AUTH_METHOD_PUBLICKEY)) {
        m_agent = Agent::unused;
        return false;
    }
    // The socket named when the login began, not whatever the environment says by now.
    if (ssh_options_set(m_session, SSH_OPTIONS_IDENTITY_AGENT, socket.constData()) != SSH_OK)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    const int rc = ssh_userauth_agent(m_session, nullptr);
    if (rc == SSH_AUTH_SUCCESS) {
        qCInfo(lcSsh) << "logged in with a key of the SSH agent";
        return true;
    }
    // libssh gives no reason of its own for an agent it cannot reach: it answers as for one
    // whose keys were all refused.
    if (!agentAnswers(socket)) {
        qCInfo(lcSsh) << "SSH agent not reachable";
        m_agent = Agent::unreachable;
        return false;
    }
    if (rc == SSH_AUTH_ERROR)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    if (rc == SSH_AUTH_PARTIAL)
        refreshMethods();
    qCInfo(lcSsh) << "no key of the SSH agent accepted";
    m_agent = Agent::refused;
    return false;
}

// Servers that authenticate through PAM often ask for the password this way. Every hidden
// prompt is answered with the password, but only in the first round that has prompts: asking
// again means the answer was wrong.
bool SshAuthenticator::tryKeyboardInteractive()
{
    if (!m_credentials.password || !(m_methods & SSH_AUTH_METHOD_INTERACTIVE))
        return false;
    bool answered = false;
    int rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
    for (int round = 0; rc == SSH_AUTH_INFO && round < maxKeyboardInteractiveRounds; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(m_session);
        if (prompts > 0 && answered)
            return false;
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(m_session, unsigned(i), &echo);
            const QByteArray answer
                = echo ? m_credentials.username.toUtf8() : *m_credentials.password;
            if (ssh_userauth_kbdint_setanswer(m_session, unsigned(i), answer.constData()) < 0)
                throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
        }
        answered = answered || prompts > 0;
        rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
    }
    if (rc == SSH_AUTH_ERROR)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    if (rc == SSH_AUTH_PARTIAL)
        refreshMethods();
    return rc == SSH_AUTH_SUCCESS;
}

} // namespace corvane::core::ssh
