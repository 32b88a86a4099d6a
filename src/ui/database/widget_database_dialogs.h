/*
 * Declares the widget-based implementation of the database browser's name and confirmation
 * dialogs. It keeps a reference to the host window, so that window must outlive the object.
 */
#pragma once

#include "core/database/database_dialogs.h"

class QWidget;

namespace corvane::ui {

class OverlayDialog;

// The database browser's dialogs, drawn over the window they are given.
class WidgetDatabaseDialogs final : public core::DatabaseDialogs
{
public:
    explicit WidgetDatabaseDialogs(QWidget &window);

    QCoro::Task<void> askName(QString title,
                              QString hint,
                              QString confirmLabel,
                              QString cancelLabel,
                              NameSubmit submit) override;
    QCoro::Task<bool>
    confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) override;

private:
    // A reference, not an owner: every dialog is parented to this window.
    QWidget &m_window;
};

} // namespace corvane::ui
