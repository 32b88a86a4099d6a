/*
 * Declares the widget-based implementation of core::FileDialogs, whose four coroutines each show
 * one dialog or page over a window. The window is held by reference, not owned, so it must outlive
 * this object.
 */
#pragma once

#include "core/files/file_dialogs.h"

class QWidget;

namespace corvane::ui {

class OverlayDialog;

// The file manager's dialogs and editor page, drawn over the window they are given.
class WidgetFileDialogs final : public core::FileDialogs
{
public:
    explicit WidgetFileDialogs(QWidget &window);

    QCoro::Task<bool> confirmDestructive(QString title,
                                         QString message,
                                         QString confirmLabel,
                                         QString cancelLabel) override;
    QCoro::Task<void> askName(QString title,
                              QString label,
                              QString initialText,
                              QString confirmLabel,
                              NameSubmit submit) override;
    QCoro::Task<void> showDetails(QString title, DetailRows rows) override;
    QCoro::Task<std::optional<QString>>
    editText(QString fileName, QString text, std::optional<QString> readOnlyReason) override;

private:
    // The host passed to every dialog and page this object creates.
    QWidget &m_window;
};

} // namespace corvane::ui
