#include "ui/database/widget_database_dialogs.h"

#include "ui/app/dialog_finished.h"
#include "ui/app/owned_dialog.h"
#include "ui/database/question_prompt.h"
#include "ui/files/name_dialog.h"

#include <QPointer>
#include <QPushButton>

namespace corvane::ui {

namespace {

// Tries one typed name while the dialog waits; closes it when the name was taken care of.
QCoro::Task<void>
tryName(QPointer<NameDialog> dialog, core::DatabaseDialogs::NameSubmit submit, QString text)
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

WidgetDatabaseDialogs::WidgetDatabaseDialogs(QWidget &window)
    : m_window(window)
{}

QCoro::Task<int> WidgetDatabaseDialogs::run(OverlayDialog *dialog)
{
    dialog->present();
    DialogFinished finished(dialog);
    co_return co_await finished;
}

QCoro::Task<void> WidgetDatabaseDialogs::askName(
    QString title, QString hint, QString confirmLabel, QString cancelLabel, NameSubmit submit)
{
    const OwnedDialog<NameDialog> dialog(
        new NameDialog(m_window, {MaterialIcon::storage, title, QString(), hint, confirmLabel}));
    dialog->cancelButton()->setText(cancelLabel);
    QPointer<NameDialog> guarded(dialog.get());
    QObject::connect(dialog.get(),
                     &NameDialog::submitted,
                     dialog.get(),
                     [guarded, submit](const QString &text) { tryName(guarded, submit, text); });
    auto running = run(dialog.get());
    co_await running;
}

QCoro::Task<bool> WidgetDatabaseDialogs::confirm(QString title,
                                                 QString message,
                                                 QString confirmLabel,
                                                 QString cancelLabel)
{
    const OwnedDialog<QuestionPrompt> dialog(
        new QuestionPrompt(m_window, title, message, confirmLabel, cancelLabel));
    auto running = run(dialog.get());
    const int result = co_await running;
    co_return result == QDialog::Accepted;
}

} // namespace corvane::ui
