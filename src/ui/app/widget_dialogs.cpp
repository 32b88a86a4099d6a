/*
 * Implements the core dialog interface with window-modal Qt widget dialogs parented to one window.
 * Each asking method builds its dialog inside an OwnedDialog, configures it, and awaits either
 * PromptDialog::answer() or run(), which opens the dialog without blocking and resumes the
 * coroutine with the result code. Answers come back as a bool for confirmations, or as an optional
 * that is empty when the user cancels. File choices go through runFileDialog, which records the
 * selection as the dialog accepts it rather than reading it after the wait.
 */
#include "ui/app/widget_dialogs.h"

#include "ui/app/dialog_finished.h"
#include "ui/app/host_key_details.h"
#include "ui/app/master_password_dialog.h"
#include "ui/app/owned_dialog.h"
#include "ui/widgets/prompt_dialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace corvane::ui {

WidgetDialogs::WidgetDialogs(QWidget &window)
    : m_window(window)
{}

QCoro::Task<bool>
WidgetDialogs::confirm(QString title, QString message, QString confirmLabel, QString cancelLabel)
{
    const OwnedDialog<PromptDialog> dialog(
        new PromptDialog(m_window, title, message, confirmLabel, cancelLabel));
    auto running = dialog->answer();
    const int result = co_await running;
    // Only QDialog::Accepted counts as yes; any other result code, such as a rejection from
    // closing the window, gives false.
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>>
WidgetDialogs::prompt(QString title, QString label, QString initialText)
{
    const OwnedDialog<QInputDialog> dialog(new QInputDialog(&m_window));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextValue(initialText);
    dialog->setMinimumWidth(420);
    auto running = run(dialog.get());
    const int result = co_await running;
    // A cancelled prompt yields nullopt, which callers can tell apart from an accepted empty
    // string.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->textValue();
}

QCoro::Task<std::optional<int>> WidgetDialogs::choose(QString title, QStringList options)
{
    const OwnedDialog<QInputDialog> dialog(new QInputDialog(&m_window));
    dialog->setWindowTitle(title);
    // The title doubles as the label above the list.
    dialog->setLabelText(title);
    dialog->setComboBoxItems(options);
    // Shows the options as a list instead of a drop-down; the answer is still read back as text,
    // so it is mapped to an index below.
    dialog->setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog->setMinimumWidth(360);
    auto running = run(dialog.get());
    const int result = co_await running;
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // indexOf returns the first match, so with options "a", "b", "a" and the third one picked the
    // answer is 0; text that matches no option gives nullopt.
    const int index = options.indexOf(dialog->textValue());
    co_return index < 0 ? std::nullopt : std::optional<int>(index);
}

QCoro::Task<std::optional<QString>> WidgetDialogs::openFile(QString title)
{
    const OwnedDialog<QFileDialog> dialog(new QFileDialog(&m_window, title));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto choosing = runFileDialog(dialog.get());
    co_return co_await choosing;
}

QCoro::Task<std::optional<QString>> WidgetDialogs::saveFile(QString title, QString suggestedName)
{
    const OwnedDialog<QFileDialog> dialog(new QFileDialog(&m_window, title));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Only preselects the name; the returned path is whatever the user finally confirms.
    dialog->selectFile(suggestedName);
    auto choosing = runFileDialog(dialog.get());
    co_return co_await choosing;
}

QCoro::Task<bool> WidgetDialogs::confirmHostKey(core::HostKeyPrompt prompt)
{
    // Trusting a key is the choice that needs a deliberate click, not the Enter key.
    const OwnedDialog<PromptDialog> dialog(new PromptDialog(m_window,
                                                            hostKeyTitle(),
                                                            hostKeyMessage(),
                                                            QStringLiteral("Trust and connect"),
                                                            QStringLiteral("Cancel"),
                                                            PromptDialog::Tone::cautious));
    dialog->setObjectName(QStringLiteral("hostKeyDialog"));
    dialog->setDetails(new HostKeyDetails(prompt));
    auto running = dialog->answer();
    const int result = co_await running;
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>>
WidgetDialogs::askMasterPassword(core::MasterPasswordRequest request)
{
    const OwnedDialog<MasterPasswordDialog> dialog(new MasterPasswordDialog(request, &m_window));
    auto running = run(dialog.get());
    const int result = co_await running;
    // The pointer is checked again after the wait, so a dialog that is gone by then gives nullopt
    // instead of being read.
    if (result != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return dialog->takePassword();
}

QString WidgetDialogs::hostKeyTitle()
{
    return QStringLiteral("Unknown host key");
}

QString WidgetDialogs::hostKeyMessage()
{
    return QStringLiteral(
        "This server has not been seen before, so its identity cannot be confirmed. Compare the "
        "fingerprint with the one the server's administrator gives you before you trust it.");
}

QCoro::Task<std::optional<QString>> WidgetDialogs::runFileDialog(QFileDialog *dialog)
{
    // Taken as the dialog accepts: by the time the awaiting coroutine resumes, the dialog may
    // have reset its selection while closing.
    QStringList chosen;
    QObject::connect(dialog,
                     &QFileDialog::filesSelected,
                     dialog,
                     [&chosen](const QStringList &files) { chosen = files; });
    auto running = run(dialog);
    const int result = co_await running;
    // An accepted dialog that reported no files still gives nullopt; with several files only the
    // first is returned.
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

QCoro::Task<int> WidgetDialogs::run(QDialog *dialog)
{
    // open() shows the dialog window-modal and returns at once, so the wait below happens in the
    // running event loop rather than in a nested exec().
    dialog->open();
    DialogFinished finished(dialog);
    co_return co_await finished;
}

} // namespace corvane::ui
