#pragma once

#include "core/records/server_model.h"
#include "core/ssh/connection_params.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

class EncryptionService;

// What the add/edit form holds, and the rules that turn it into a stored record: checks before
// saving, the port a connection test uses, and the record with its secrets put in the vault.
struct ServerDraft
{
    QString name;
    QString host;
    QString port;
    QString username;
    bool useKey = false;
    // Log in through the user's SSH agent: the server keeps no secret of its own. Wins over
    // `useKey`.
    bool useAgent = false;
    QString password;
    QString privateKey;
    QString passphrase;
    // A key left in its file and read there on each connect, used with `useKey` when no key
    // text is given; the passphrase, if any, goes to the vault.
    QString privateKeyPath;
    // The key's OpenSSH certificate: its text, stored in the vault with a typed key, or the
    // file it stays in beside `privateKeyPath`.
    QString certificate;
    QString certificatePath;

    // Why the form cannot be saved, or nothing when it can.
    std::optional<QString> saveProblem() const;
    // Why a connection cannot be tested, or nothing when it can.
    std::optional<QString> testProblem() const;

    // The port text as a number, or nothing when it is not one.
    std::optional<int> portNumber() const;
    // The port a connection test uses: the number as typed, unchecked, else 22.
    int testPort() const;

    // What a connection test logs in with: the typed values at `testPort()`, and a password
    // or a key with its passphrase, as the switch says, or neither for the agent.
    ConnectionParams testParams() const;

    // The record to save and the vault keys of the secrets it no longer uses.
    struct Built
    {
        ServerModel server;
        QStringList retiredSecrets;
    };

    // Builds the record to save (a new one unless `existing` is given) and stores the typed
    // secrets in the vault under its id, keeping the scrambled forms on the record. Empty
    // secret fields leave the stored secrets and the record's secret fields as they were. A
    // newly typed secret of one kind retires the other kind: it leaves the record, and its vault
    // keys are listed for removal once the record is saved (a failed save must still find them).
    // With `useAgent` nothing is stored: the record loses both kinds and all their keys are
    // retired. Throws what the vault throws.
    QCoro::Task<Built> build(std::optional<ServerModel> existing, EncryptionService &vault) const;
};

} // namespace corvane::core
