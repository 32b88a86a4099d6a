/*
 * Adapts core::DatabaseDialogs to widgets: each request builds an overlay dialog on the window
 * given at construction and suspends the calling coroutine until that dialog answers. The name
 * question hands its submit callback to the dialog. The confirmation turns the dialog's result
 * code into a bool.
 */
#include "ui/database/widget_database_dialogs.h"

#include "ui/app/owned_dialog.h"
#include "ui/database/question_prompt.h"
#include "ui/widgets/name_dialog.h"

#include <QPushButton>

namespace corvane::ui {

WidgetDatabaseDialogs::WidgetDatabaseDialogs(QWidget &window)
    : m_window(window)
{}

QCoro::Task<void> WidgetDatabaseDialogs::askName(
    QString title, QString hint, QString confirmLabel, QString cancelLabel, NameSubmit submit)
{
    // The title row uses the storage icon and an empty third field. The dialog object is a local
    // of the coroutine frame, so it stays alive across the await below.
    const OwnedDialog<NameDialog> dialog(
        new NameDialog(m_window, {MaterialIcon::storage, title, QString(), hint, confirmLabel}));
    dialog->cancelButton()->setText(cancelLabel);
    // The typed name goes to the caller through submit, so askName itself returns nothing once the
    // dialog closes.
    dialog->submitThrough(std::move(submit));
    auto running = dialog->answer();
    co_await running;
}

QCoro::Task<bool> WidgetDatabaseDialogs::confirm(QString title,
                                                 QString message,
                                                 QString confirmLabel,
                                                 QString cancelLabel)
{
    const OwnedDialog<QuestionPrompt> dialog(
        new QuestionPrompt(m_window, title, message, confirmLabel, cancelLabel));
    auto running = dialog->answer();
    const int result = co_await running;
    // Only QDialog::Accepted counts as a yes; a rejection or any other result code gives false.
    co_return result == QDialog::Accepted;
}

} // namespace corvane::ui
