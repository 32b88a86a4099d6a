/*
 * Implements the core ScriptDialogs interface with overlay widgets drawn over one window. The
 * three asking methods are coroutines: each creates a dialog, has it deleted when it finishes,
 * awaits its answer and turns the answer into a bool or an UploadChoice. Progress works
 * differently. A single dialog is kept in a guarded pointer; showProgress updates it in place, and
 * closeProgress finishes it. The destructor also calls closeProgress so the dialog is not left
 * behind.
 */
#include "ui/scripts/widget_script_dialogs.h"

#include "ui/scripts/script_preview_dialog.h"
#include "ui/scripts/script_progress_dialog.h"
#include "ui/scripts/script_uploaded_dialog.h"
#include "ui/widgets/destructive_prompt.h"

#include <QPointer>

namespace corvane::ui {

WidgetScriptDialogs::WidgetScriptDialogs(QWidget &window)
    : m_window(window)
{}

WidgetScriptDialogs::~WidgetScriptDialogs()
{
    closeProgress();
}

QCoro::Task<bool> WidgetScriptDialogs::confirmDelete(QString title,
                                                     QString message,
                                                     QString confirmLabel,
                                                     QString cancelLabel)
{
    // The QPointer becomes null once the prompt is deleted, so the coroutine never keeps a
    // dangling pointer across the await.
    QPointer<DestructivePrompt> prompt
        = new DestructivePrompt(m_window, title, message, confirmLabel, cancelLabel);
    prompt->setObjectName(QStringLiteral("deletePrompt"));
    QObject::connect(prompt, &QDialog::finished, prompt, &QObject::deleteLater);
    auto answering = prompt->answer();
    const int result = co_await answering;
    // Only Accepted counts as a yes; a rejection or any other result code gives false.
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> WidgetScriptDialogs::showPreview(QString script)
{
    QPointer<ScriptPreviewDialog> dialog = new ScriptPreviewDialog(m_window, script);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    auto answering = dialog->answer();
    const int result = co_await answering;
    co_return result == QDialog::Accepted;
}

void WidgetScriptDialogs::showProgress(QString message)
{
    // One progress dialog at a time: the next step's message replaces the last one's.
    if (m_progress) {
        m_progress->setMessage(message);
        return;
    }
    m_progress = new ScriptProgressDialog(m_window, message);
    QObject::connect(m_progress, &QDialog::finished, m_progress, &QObject::deleteLater);
    m_progress->present();
}

void WidgetScriptDialogs::closeProgress()
{
    // The pointer is cleared even though deletion happens later, so the next showProgress opens a
    // new dialog instead of reusing one that is closing.
    if (m_progress)
        m_progress->finish();
    m_progress = nullptr;
}

QCoro::Task<core::ScriptDialogs::UploadChoice>
WidgetScriptDialogs::showUploaded(core::ScriptUploadResult result)
{
    QPointer<ScriptUploadedDialog> dialog = new ScriptUploadedDialog(m_window, result);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    auto answering = dialog->answer();
    co_await answering;
    // If the dialog was already deleted when the coroutine resumes, the QPointer is null and Close
    // is reported.
    co_return dialog ? dialog->choice() : UploadChoice::close;
}

} // namespace corvane::ui
