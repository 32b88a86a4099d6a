#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace corvane::core {

// The questions of the database browser that the general Dialogs port has no form for. Each
// call is modal for the user and never blocks the event loop.
class DatabaseDialogs
{
public:
    // Decides on a typed name while the dialog stays open: true closes the dialog, false keeps
    // it open for another try.
    using NameSubmit = std::function<QCoro::Task<bool>(QString)>;

    virtual ~DatabaseDialogs() = default;

    // A one-field dialog with a hint; ends when the user cancels or submit says so.
    virtual QCoro::Task<void> askName(
        QString title, QString hint, QString confirmLabel, QString cancelLabel, NameSubmit submit)
        = 0;
    // A yes/no question before something slow; true when the user goes ahead.
    virtual QCoro::Task<bool>
    confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) = 0;
};

} // namespace corvane::core
