#include "core/ssh/ssh_authenticator.h"

#include "core/app/failure.h"
#include "core/ssh/ssh_credentials.h"
#include "core/ssh/ssh_handles.h"
#include "core/ssh/ssh_log.h"

#include <cstring>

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

} // namespace

SshCredentials::~SshCredentials()
{
    wipe(password);
    wipe(privateKey);
    wipe(passphrase);
}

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

    if (tryKey() || tryPassword() || tryKeyboardInteractive())
        return;

    const bool wantsPassword = m_methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE);
    if (wantsPassword && !m_credentials.password) {
        if (m_keyUnreadable)
            throw Failure(QStringLiteral("Password required but not provided (the private key "
                                         "could not be read: wrong passphrase or unknown format)"));
        throw Failure(QStringLiteral("Password required but not provided"));
    }
    if (m_keyUnreadable)
        throw Failure(QStringLiteral("The private key could not be read (wrong passphrase or "
                                     "unknown format)"));
    if (m_keyRejected && !m_credentials.password)
        throw Failure(QStringLiteral("The server did not accept the private key"));
    if (m_credentials.password && wantsPassword)
        throw Failure(QStringLiteral("Permission denied: wrong user name or password"));
    throw Failure(QStringLiteral("Permission denied: the server offers no login method that "
                                 "matches the stored credentials"));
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
    const auto &passphrase = m_credentials.passphrase;
    if (ssh_pki_import_privkey_base64(text->constData(),
                                      passphrase ? passphrase->constData() : nullptr,
                                      &refusePassphrasePrompt,
                                      nullptr,
                                      &raw)
        != SSH_OK) {
        qCInfo(lcSsh) << "private key could not be parsed; going on without it";
        m_keyUnreadable = true;
        return false;
    }
    const KeyHandle key(raw);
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
