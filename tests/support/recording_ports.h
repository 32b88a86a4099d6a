#pragma once

#include "core/app/clipboard.h"
#include "core/app/dialogs.h"
#include "core/app/navigator.h"
#include "core/app/toaster.h"

#include <QList>
#include <QVariant>

#include <deque>
#include <optional>

namespace corvane::test {

// Fakes of the UI ports that record what controllers ask for and answer from a script.

class RecordingNavigator final : public core::Navigator
{
public:
    struct Step
    {
        QString kind; // "to", "off", "back" or "close"
        QString route;
        QVariant argument;
    };

    void toNamed(const QString &route, const QVariant &argument = {}) override;
    void offNamed(const QString &route, const QVariant &argument = {}) override;
    void back(const QVariant &result = {}) override;
    void closePage(const QVariant &result = {}) override;
    QString currentRoute() const override;
    QVariant currentArgument() const override;

    QList<Step> steps;
    QList<std::pair<QString, QVariant>> stack;
};

class RecordingToaster final : public core::Toaster
{
public:
    using core::Toaster::show;
    void show(const core::Toast &toast) override { toasts.append(toast); }
    bool isShowing() const override { return showing; }
    void dismiss() override
    {
        showing = false;
        ++dismissals;
    }

    // "title|message" of the last toast, or empty.
    QString last() const;

    QList<core::Toast> toasts;
    // Whether a toast is still up, as a window's toaster would say; set by the test.
    bool showing = false;
    int dismissals = 0;
};

class RecordingClipboard final : public core::Clipboard
{
public:
    void setText(const QString &text) override { content = text; }
    QString text() const override { return content; }

    QString content;
};

class ScriptedDialogs final : public core::Dialogs
{
public:
    QCoro::Task<bool>
    confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) override;
    QCoro::Task<std::optional<QString>>
    prompt(QString title, QString label, QString initialText) override;
    QCoro::Task<std::optional<int>> choose(QString title, QStringList options) override;
    QCoro::Task<std::optional<QString>> openFile(QString title) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override;
    QCoro::Task<bool> confirmHostKey(core::HostKeyPrompt prompt) override;
    QCoro::Task<std::optional<QString>>
    askMasterPassword(core::MasterPasswordRequest request) override;

    // Scripted answers, consumed in order; an empty queue answers "no" / cancel.
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> promptAnswers;
    std::deque<std::optional<int>> choiceAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<bool> hostKeyAnswers;
    std::deque<std::optional<QString>> masterPasswordAnswers;

    QStringList asked;                         // titles of every dialog shown
    QStringList suggestedNames;                // what each save dialog offered
    QStringList confirmMessages;               // the message of every confirmation
    QList<core::HostKeyPrompt> hostKeyPrompts; // every host-key question
    // Every master-password question.
    QList<core::MasterPasswordRequest> masterPasswordRequests;
};

} // namespace corvane::test
