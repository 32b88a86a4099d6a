/*
 * Implements core::FileDialogs with widget dialogs drawn over the given window. Each coroutine
 * wraps a new dialog in OwnedDialog, takes its answer() task and awaits the result code.
 * Confirmation maps Accepted to true, the editor yields its text only when accepted, and the name
 * and details dialogs return nothing.
 */
#include "ui/files/widget_file_dialogs.h"

#include "ui/app/owned_dialog.h"
#include "ui/files/details_dialog.h"
#include "ui/files/text_editor_screen.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/name_dialog.h"

#include <QLineEdit>

namespace corvane::ui {

WidgetFileDialogs::WidgetFileDialogs(QWidget &window)
    : m_window(window)
{}

QCoro::Task<bool> WidgetFileDialogs::confirmDestructive(QString title,
                                                        QString message,
                                                        QString confirmLabel,
                                                        QString cancelLabel)
{
    const OwnedDialog<DestructivePrompt> dialog(
        new DestructivePrompt(m_window, title, message, confirmLabel, cancelLabel));
    auto running = dialog->answer();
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
    // The name is acted on through the submit callback handed to the dialog, which is why askName
    // yields no value.
    dialog->submitThrough(std::move(submit));
    auto running = dialog->answer();
    co_await running;
}

QCoro::Task<void> WidgetFileDialogs::showDetails(QString title, DetailRows rows)
{
    const OwnedDialog<DetailsDialog> dialog(new DetailsDialog(m_window, title, rows));
    auto running = dialog->answer();
    co_await running;
}

QCoro::Task<std::optional<QString>>
WidgetFileDialogs::editText(QString fileName, QString text, std::optional<QString> readOnlyReason)
{
    const OwnedDialog<TextEditorScreen> page(
        new TextEditorScreen(m_window, fileName, text, readOnlyReason));
    auto running = page->answer();
    const int result = co_await running;
    // Returns nothing when the page was not accepted or the OwnedDialog no longer holds it, so
    // text() is only read from a live page.
    if (result != QDialog::Accepted || !page.get())
        co_return std::nullopt;
    co_return page->text();
}

} // namespace corvane::ui
