#pragma once

#include "core/files/file_dialogs.h"

#include <QStringList>

#include <deque>

namespace corvane::test {

// The file manager's own dialogs, answered from a script and recorded.
class ScriptedFileDialogs final : public core::FileDialogs
{
public:
    QCoro::Task<bool> confirmDestructive(QString title,
                                         QString message,
                                         QString confirmLabel,
                                         QString cancelLabel) override;
    // Submits the scripted names in order while the dialog stays open; cancels when they run out.
    QCoro::Task<void> askName(QString title,
                              QString label,
                              QString initialText,
                              QString confirmLabel,
                              NameSubmit submit) override;
    QCoro::Task<void> showDetails(QString title, DetailRows rows) override;
    QCoro::Task<std::optional<QString>>
    editText(QString fileName, QString text, std::optional<QString> readOnlyReason) override;

    std::deque<bool> confirmAnswers;
    std::deque<QString> names;
    // Called with the text the editor opened with; its answer is what the user saved.
    std::function<std::optional<QString>(const QString &)> editor;

    QStringList asked;       // "title|message|confirm|cancel" or "title|label|initial|confirm"
    QList<bool> nameResults; // what each submitted name made of the dialog: true closed it
    bool nameDialogCancelled = false;
    DetailRows details;
    QString editorOpenedWith;
    std::optional<QString> editorReadOnlyReason;
};

} // namespace corvane::test
