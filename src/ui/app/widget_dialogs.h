#pragma once

#include "core/app/dialogs.h"

class QDialog;
class QFileDialog;
class QWidget;

namespace corvane::ui {

// The dialogs controllers ask through, as window-modal widget dialogs. Each one is opened with
// open() and awaited, so the event loop keeps running while the user decides.
class WidgetDialogs final : public core::Dialogs
{
public:
    explicit WidgetDialogs(QWidget &window);

    QCoro::Task<bool>
    confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) override;
    QCoro::Task<std::optional<QString>>
    prompt(QString title, QString label, QString initialText) override;
    // With two equal options the first one's index is the answer.
    QCoro::Task<std::optional<int>> choose(QString title, QStringList options) override;
    QCoro::Task<std::optional<QString>> openFile(QString title) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override;
    QCoro::Task<bool> confirmHostKey(core::HostKeyPrompt prompt) override;
    QCoro::Task<std::optional<QString>>
    askMasterPassword(core::MasterPasswordRequest request) override;

    static QString hostKeyTitle();
    static QString hostKeyMessage();

private:
    // Opens the dialog and completes with its result code once the user has closed it.
    static QCoro::Task<int> run(QDialog *dialog);
    static QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog);

    QWidget &m_window;
};

} // namespace corvane::ui
