/*
 * Checks the add/edit form and turns it into a saved record. saveProblem and testProblem decide
 * whether the form may be saved or tested, portNumber parses the typed port, and testPort and
 * build fall back to 22 when it is not a number. build works on a copy of the draft and updates or
 * creates the record. It then runs at most one secret branch (agent, password, typed key, or key
 * file), stores that branch's secrets in the vault, and lists the other kinds' vault keys for
 * removal, but only when an existing record is edited.
 */
#include "core/servers/server_draft.h"

#include "core/storage/encryption_service.h"
#include "core/storage/secret_keys.h"

namespace corvane::core {

namespace {
constexpr int defaultPort = 22;
constexpr int highestPort = 65535;
} // namespace

std::optional<QString> ServerDraft::saveProblem() const
{
    if (name.isEmpty() || host.isEmpty() || username.isEmpty())
        return QStringLiteral("Please fill all required fields");
    const std::optional<int> number = portNumber();
    // A port that does not parse (e.g. "ssh") gives nothing here, and one that parses but lies
    // outside 1 to 65535 (e.g. "0" or "70000") is rejected too.
    if (!number || *number < 1 || *number > highestPort)
        return QStringLiteral("Please enter a valid port number (1-65535)");
    return std::nullopt;
}

std::optional<QString> ServerDraft::testProblem() const
{
    if (host.isEmpty() || username.isEmpty())
        return QStringLiteral("Please fill host and username fields");
    return std::nullopt;
}

std::optional<int> ServerDraft::portNumber() const
{
    bool ok = false;
    // toInt reports failure through ok: "2222" gives 2222, while "" or "22a" give nothing. "-5"
    // parses and is left for callers to range-check.
    const int number = port.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

int ServerDraft::testPort() const
{
    // No range check: "" gives 22, but "0" or "99999" are passed to the test as typed.
    return portNumber().value_or(defaultPort);
}

ConnectionParams ServerDraft::testParams() const
{
    // Host and username are taken untrimmed. The remaining fields start empty, so an agent test
    // carries no secret at all.
    ConnectionParams params{host, testPort(), username, {}, {}, {}};
    if (useAgent)
        return params;
    if (useKey) {
        params.privateKey = privateKey;
        // An empty passphrase stays unset rather than being sent as an empty string.
        if (!passphrase.isEmpty())
            params.passphrase = passphrase;
    } else {
        params.password = password;
    }
    return params;
}

QCoro::Task<ServerDraft::Built> ServerDraft::build(std::optional<ServerModel> existing,
                                                   EncryptionService &vault) const
{
    // A copy: the form may change while the vault is being written.
    const ServerDraft draft = *this;
    // Same fallback as testPort with no range check; saveProblem is what keeps out-of-range ports
    // from being saved.
    const int number = draft.portNumber().value_or(defaultPort);
    ServerModel server;
    // copyWith changes only the four listed fields, so the record keeps its id and everything
    // Changes does not name.
    if (existing) {
        ServerModel::Changes changes;
        changes.name = draft.name.trimmed();
        changes.host = draft.host.trimmed();
        changes.port = number;
        changes.username = draft.username.trimmed();
        server = existing->copyWith(changes);
    } else {
        server = ServerModel::create(
            draft.name.trimmed(), draft.host.trimmed(), number, draft.username.trimmed());
    }

    // Secrets are stored exactly as typed: a password may begin or end with a space. A newly
    // typed secret of one kind retires the other kind, so the connect sequence never goes on
    // with the secret the user switched away from.
    const QString passwordKey = secretkeys::password(server.id);
    const QString keyKey = secretkeys::privateKey(server.id);
    const QString passphraseKey = secretkeys::passphrase(server.id);
    const QString certificateKey = secretkeys::certificate(server.id);
    // Stays empty for a new record, since nothing was stored under its fresh id before.
    QStringList retired;
    if (draft.useAgent) {
        // A record without either secret is how every client recognises an agent login.
        server.password = std::nullopt;
        server.privateKey = std::nullopt;
        server.privateKeyPassphrase = std::nullopt;
        server.privateKeyPath = std::nullopt;
        server.certificate = std::nullopt;
        server.certificatePath = std::nullopt;
        if (existing)
            retired = {passwordKey, keyKey, passphraseKey, certificateKey};
    } else if (!draft.useKey && !draft.password.isEmpty()) {
        auto storing = vault.storeCredentials(passwordKey, draft.password);
        // The record keeps what the vault returns for the stored text, not the typed password.
        server.password = co_await storing;
        server.privateKey = std::nullopt;
        server.privateKeyPassphrase = std::nullopt;
        server.privateKeyPath = std::nullopt;
        server.certificate = std::nullopt;
        server.certificatePath = std::nullopt;
        if (existing)
            retired = {keyKey, passphraseKey, certificateKey};
    } else if (draft.useKey && !draft.privateKey.isEmpty()) {
        auto storingKey = vault.storeCredentials(keyKey, draft.privateKey);
        const QString key = co_await storingKey;
        // An untyped passphrase leaves the record's current passphrase field untouched.
        if (!draft.passphrase.isEmpty()) {
            auto storingPassphrase = vault.storeCredentials(passphraseKey, draft.passphrase);
            server.privateKeyPassphrase = co_await storingPassphrase;
        }
        server.privateKey = key;
        // A certificate belongs to one key: a newly typed key without one drops the old.
        server.certificate = std::nullopt;
        if (!draft.certificate.isEmpty()) {
            auto storingCertificate = vault.storeCredentials(certificateKey, draft.certificate);
            server.certificate = co_await storingCertificate;
        }
        server.password = std::nullopt;
        server.privateKeyPath = std::nullopt;
        server.certificatePath = std::nullopt;
        if (existing)
            retired = {passwordKey};
        // The old certificate entry is retired only when no new certificate was typed with the
        // key.
        if (existing && !server.certificate)
            retired << certificateKey;
    } else if (draft.useKey && !draft.privateKeyPath.isEmpty()) {
        if (!draft.passphrase.isEmpty()) {
            auto storingPassphrase = vault.storeCredentials(passphraseKey, draft.passphrase);
            server.privateKeyPassphrase = co_await storingPassphrase;
        }
        server.privateKeyPath = draft.privateKeyPath;
        // An empty path becomes no path, so the record never holds an empty string here.
        server.certificatePath = draft.certificatePath.isEmpty()
                                     ? std::nullopt
                                     : std::optional<QString>(draft.certificatePath);
        server.password = std::nullopt;
        server.privateKey = std::nullopt;
        server.certificate = std::nullopt;
        if (existing)
            retired = {passwordKey, keyKey, certificateKey};
    }
    co_return Built{std::move(server), std::move(retired)};
}

} // namespace corvane::core
