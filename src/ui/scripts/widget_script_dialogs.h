/*
 * Declares the widget-backed ScriptDialogs. The asking dialogs are awaited as coroutines, while
 * the progress dialog lives between calls in m_progress and is exposed through progress().
 */
#pragma once

#include "core/scripts/script_dialogs.h"
#include "ui/scripts/script_progress_dialog.h"

#include <QPointer>

class QWidget;

namespace corvane::ui {

// The scripts feature's dialogs drawn over a window.
class WidgetScriptDialogs final : public core::ScriptDialogs
{
public:
    explicit WidgetScriptDialogs(QWidget &window);
    ~WidgetScriptDialogs() override;

    QCoro::Task<bool> confirmDelete(QString title,
                                    QString message,
                                    QString confirmLabel,
                                    QString cancelLabel) override;
    QCoro::Task<bool> showPreview(QString script) override;
    void showProgress(QString message) override;
    void closeProgress() override;
    QCoro::Task<UploadChoice> showUploaded(core::ScriptUploadResult result) override;

    ScriptProgressDialog *progress() const { return m_progress; }

private:
    // Every dialog is created over this window, so the window must outlive this object.
    QWidget &m_window;
    // The guard turns null when a finished progress dialog deletes itself, so showProgress never
    // updates a deleted dialog.
    QPointer<ScriptProgressDialog> m_progress;
};

} // namespace corvane::ui
