#include "ui/files/widget_file_dialogs.h"

#include "ui/app/dialog_finished.h"
#include "ui/app/owned_dialog.h"
#include "ui/files/destructive_prompt.h"
#include "ui/files/details_dialog.h"
#include "ui/files/name_dialog.h"
#include "ui/files/text_editor_screen.h"

#include <QLineEdit>
#include <QPointer>

namespace corvane::ui {

namespace {

// Tries one typed name while the dialog waits; closes it when the name was taken care of.
QCoro::Task<void>
tryName(QPointer<NameDialog> dialog, core::FileDialogs::NameSubmit submit, QString text)
{
    dialog->setBusy(true);
    auto submitting = submit(text);
    const bool close = co_await submitting;
    if (!dialog)
        co_return;
    dialog->setBusy(false);
    if (close)
        dialog->accept();
}

} // namespace

WidgetFileDialogs::WidgetFileDialogs(QWidget &window)
    : m_window(window)
{}

QCoro::Task<int> WidgetFileDialogs::run(OverlayDialog *dialog)
{
    dialog->present();
    DialogFinished finished(dialog);
    co_return co_await finished;
}

QCoro::Task<bool> WidgetFileDialogs::confirmDestructive(QString title,
                                                        QString message,
                                                        QString confirmLabel,
                                                        QString cancelLabel)
{
    const OwnedDialog<DestructivePrompt> dialog(
        new DestructivePrompt(m_window, title, message, confirmLabel, cancelLabel));
    auto running = run(dialog.get());
    const int result = co_await running;
    co_return result == QDialog::Accepted;
}

QCoro::Task<void> WidgetFileDialogs::askName(
    QString title, QString label, QString initialText, QString confirmLabel, NameSubmit submit)
{
    const OwnedDialog<NameDialog> dialog(new NameDialog(
        m_window,
        {MaterialIcon::driveFileRenameOutline, title, label, QString(), confirmLabel},
        initialText));
    QPointer<NameDialog> guarded(dialog.get());
    QObject::connect(dialog.get(),
                     &NameDialog::submitted,
                     dialog.get(),
                     [guarded, submit](const QString &text) { tryName(guarded, submit, text); });
    auto running = run(dialog.get());
    co_await running;
}

QCoro::Task<void> WidgetFileDialogs::showDetails(QString title, DetailRows rows)
{
    const OwnedDialog<DetailsDialog> dialog(new DetailsDialog(m_window, title, rows));
    auto running = run(dialog.get());
    co_await running;
}

QCoro::Task<std::optional<QString>>
WidgetFileDialogs::editText(QString fileName, QString text, std::optional<QString> readOnlyReason)
{
    const OwnedDialog<TextEditorScreen> page(
        new TextEditorScreen(m_window, fileName, text, readOnlyReason));
    auto running = run(page.get());
    const int result = co_await running;
    if (result != QDialog::Accepted || !page.get())
        co_return std::nullopt;
    co_return page->text();
}

} // namespace corvane::ui
