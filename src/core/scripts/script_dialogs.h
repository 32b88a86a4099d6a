#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace corvane::core {

// What the user is shown once a script is on the server.
struct ScriptUploadResult
{
    QString command; // what starts the script, as shown and copied
    QString remotePath;
    QString serverName;
};

// The dialogs of the scripts feature, drawn by the screens and answered asynchronously.
class ScriptDialogs
{
public:
    enum class UploadChoice { close, copyCommand, createShortcut };

    virtual ~ScriptDialogs() = default;

    // A question with a red confirming button; true when the user confirmed.
    virtual QCoro::Task<bool>
    confirmDelete(QString title, QString message, QString confirmLabel, QString cancelLabel) = 0;
    // "Script Preview" with the text shown as given; true when the user chose "Copy Script".
    virtual QCoro::Task<bool> showPreview(QString script) = 0;
    // A progress dialog the user cannot dismiss; a second call replaces the first.
    virtual void showProgress(QString message) = 0;
    virtual void closeProgress() = 0;
    // "Script Uploaded!" with the command to run; answers with the button chosen (close also
    // for a dialog dismissed by the back step).
    virtual QCoro::Task<UploadChoice> showUploaded(ScriptUploadResult result) = 0;
};

} // namespace corvane::core
