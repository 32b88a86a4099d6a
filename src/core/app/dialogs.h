#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

// What the user is shown before an unknown server key is trusted.
struct HostKeyPrompt
{
    QString host;
    int port = 22;
    QString keyType;     // e.g. "ssh-ed25519"
    QString fingerprint; // "SHA256:..."
    // The jump host the key belongs to, as messages name it; empty for the server itself.
    QString jumpHost;
};

// What the user is asked for before the vault file of saved passwords can be used.
struct MasterPasswordRequest
{
    enum class Mode {
        create, // no vault yet: the user chooses a master password and types it twice
        unlock, // the vault exists: the user types the master password it was made with
    };
    Mode mode = Mode::unlock;
    // Why the last attempt was refused, or what happened to a vault that could not be read;
    // empty on a first ask.
    QString problem;
};

// How controllers ask the user something. Every call is modal for the user but never blocks
// the event loop: the answer arrives when the coroutine resumes.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual QCoro::Task<bool>
    confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) = 0;
    virtual QCoro::Task<std::optional<QString>>
    prompt(QString title, QString label, QString initialText) = 0;
    virtual QCoro::Task<std::optional<int>> choose(QString title, QStringList options) = 0;
    virtual QCoro::Task<std::optional<QString>> openFile(QString title) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) = 0;
    virtual QCoro::Task<bool> confirmHostKey(HostKeyPrompt prompt) = 0;
    // The master password typed, or nullopt when the user cancels. In create mode the answer
    // has been typed twice the same.
    virtual QCoro::Task<std::optional<QString>> askMasterPassword(MasterPasswordRequest request)
        = 0;
};

} // namespace corvane::core
