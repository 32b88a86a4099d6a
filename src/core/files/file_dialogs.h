#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace corvane::core {

// The questions and pages of the file manager that the general Dialogs port has no form for.
// Each call is modal for the user and never blocks the event loop.
class FileDialogs
{
public:
    // Decides on a typed name while the dialog stays open: true closes the dialog, false keeps
    // it open for another try.
    using NameSubmit = std::function<QCoro::Task<bool>(QString)>;
    using DetailRows = QList<std::pair<QString, QString>>;

    virtual ~FileDialogs() = default;

    // A confirmation whose confirming button destroys something (shown in red).
    virtual QCoro::Task<bool>
    confirmDestructive(QString title, QString message, QString confirmLabel, QString cancelLabel)
        = 0;
    // A one-field dialog holding initialText; ends when the user cancels or submit says so.
    virtual QCoro::Task<void> askName(
        QString title, QString label, QString initialText, QString confirmLabel, NameSubmit submit)
        = 0;
    // Labelled values and a Close button.
    virtual QCoro::Task<void> showDetails(QString title, DetailRows rows) = 0;
    // The text editor page: the edited text when the user saves, nothing when they leave. With
    // a read-only reason the page shows the text and the reason and cannot save.
    virtual QCoro::Task<std::optional<QString>>
    editText(QString fileName, QString text, std::optional<QString> readOnlyReason) = 0;
};

} // namespace corvane::core
