/*
 * Shows the record form, the cell editors and the destructive question as overlay dialogs, each
 * awaited through run(). While a form or editor is open, each submitted signal starts a trySubmit
 * task. That task marks the dialog busy, awaits the caller's submit callback, then either accepts
 * the dialog or shows the problem it returned. QPointer guards let these tasks, and the schema
 * load, notice a dialog that closed while they were waiting.
 */
#include "ui/database/widget_record_dialogs.h"

#include "ui/app/owned_dialog.h"
#include "ui/database/cell_editor_dialog.h"
#include "ui/database/json_editor_dialog.h"
#include "ui/database/record_form_dialog.h"
#include "ui/widgets/destructive_prompt.h"

namespace corvane::ui {

namespace {

// Tries one submission while the dialog waits; closes it, or shows why it stays open.
template<class Dialog, class Value>
QCoro::Task<void> trySubmit(QPointer<Dialog> dialog,
                            std::function<QCoro::Task<core::RecordDialogs::Outcome>(Value)> submit,
                            Value value)
{
    // Busy is set and any earlier problem cleared before awaiting, so a stale message is not shown
    // during a retry.
    dialog->setBusy(true);
    dialog->showProblem(QString());
    auto submitting = submit(std::move(value));
    const core::RecordDialogs::Outcome outcome = co_await submitting;
    // The dialog can close and be destroyed while submit runs; the QPointer is then null and
    // nothing more is touched.
    if (!dialog)
        co_return;
    dialog->setBusy(false);
    // Either the dialog closes, or it stays open with the reason, which the user can correct and
    // submit again.
    if (outcome.close)
        dialog->accept();
    else
        dialog->showProblem(outcome.problem);
}

// Runs alongside the open form, so the form appears before its columns are known. If the form
// closes first, the loaded schema is dropped.
QCoro::Task<void> loadSchema(QPointer<RecordFormDialog> dialog,
                             std::function<QCoro::Task<core::ColumnDescriptions>()> load)
{
    auto loading = load();
    const core::ColumnDescriptions schema = co_await loading;
    if (dialog)
        dialog->setSchema(schema);
}

} // namespace

WidgetRecordDialogs::WidgetRecordDialogs(QWidget &window)
    : m_window(window)
{}

// Records the dialog as current before waiting. Because m_current is a QPointer, current() goes
// back to null once the dialog is destroyed.
QCoro::Task<int> WidgetRecordDialogs::run(OverlayDialog *dialog)
{
    m_current = dialog;
    auto answering = dialog->answer();
    const int result = co_await answering;
    co_return result;
}

QCoro::Task<void> WidgetRecordDialogs::showRecordForm(RecordForm form)
{
    const OwnedDialog<RecordFormDialog> dialog(new RecordFormDialog(m_window, form));
    QPointer<RecordFormDialog> guarded(dialog.get());
    // The callback is copied out so the lambda holds its own copy rather than referring into form.
    auto submit = form.submit;
    // The dialog is also the connection's context, so the connection ends when the dialog is
    // destroyed. A second submit while one is pending starts another trySubmit.
    QObject::connect(dialog.get(),
                     &RecordFormDialog::submitted,
                     dialog.get(),
                     [guarded, submit](const FieldTexts &texts) {
                         trySubmit<RecordFormDialog, FieldTexts>(guarded, submit, texts);
                     });
    // Started before run() so the schema loads while the dialog waits for its answer.
    loadSchema(guarded, form.loadSchema);
    auto running = run(dialog.get());
    co_await running;
}

QCoro::Task<void> WidgetRecordDialogs::editCell(CellEdit edit)
{
    auto submit = edit.submit;
    // JSON cells get the JSON editor; the co_return keeps the plain editor from being built as
    // well.
    if (edit.json) {
        const OwnedDialog<JsonEditorDialog> dialog(new JsonEditorDialog(m_window, edit));
        QPointer<JsonEditorDialog> guarded(dialog.get());
        QObject::connect(dialog.get(),
                         &JsonEditorDialog::submitted,
                         dialog.get(),
                         [guarded, submit](const QString &text) {
                             trySubmit<JsonEditorDialog, QString>(guarded, submit, text);
                         });
        auto running = run(dialog.get());
        co_await running;
        co_return;
    }
    const OwnedDialog<CellEditorDialog> dialog(new CellEditorDialog(m_window, edit));
    QPointer<CellEditorDialog> guarded(dialog.get());
    QObject::connect(dialog.get(),
                     &CellEditorDialog::submitted,
                     dialog.get(),
                     [guarded, submit](const QString &text) {
                         trySubmit<CellEditorDialog, QString>(guarded, submit, text);
                     });
    auto running = run(dialog.get());
    co_await running;
}

QCoro::Task<bool> WidgetRecordDialogs::confirmDestructive(QString title,
                                                          QString message,
                                                          QString confirmLabel,
                                                          QString cancelLabel)
{
    const OwnedDialog<DestructivePrompt> dialog(
        new DestructivePrompt(m_window, title, message, confirmLabel, cancelLabel));
    auto running = run(dialog.get());
    const int result = co_await running;
    // True only for QDialog::Accepted, which this prompt uses to mean the destructive action was
    // confirmed.
    co_return result == QDialog::Accepted;
}

} // namespace corvane::ui
