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
};

// How controllers ask the user something. Every call is modal for the user but never blocks
// the event loop: the answer arrives when the coroutine resumes.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual QCoro::Task<bool> confirm(QString title,
                                      QString message,
                                      QString confirmLabel,
                                      QString cancelLabel)
        = 0;
    virtual QCoro::Task<std::optional<QString>> prompt(QString title,
                                                       QString label,
                                                       QString initialText)
        = 0;
    virtual QCoro::Task<std::optional<int>> choose(QString title, QStringList options) = 0;
    virtual QCoro::Task<std::optional<QString>> openFile(QString title) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) = 0;
    virtual QCoro::Task<bool> confirmHostKey(HostKeyPrompt prompt) = 0;
};

} // namespace corvane::core
