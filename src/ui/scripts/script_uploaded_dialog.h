#pragma once

#include "core/scripts/script_dialogs.h"
#include "ui/widgets/overlay_dialog.h"

class QLabel;
class QPushButton;

namespace corvane::ui {

// "Script Uploaded!": the command that starts the script, where it is and on which server,
// with Close, Copy Command and Create Shortcut. The button pressed is the choice; the dialog
// closes itself before the choice is reported.
class ScriptUploadedDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptUploadedDialog)

public:
    using Choice = core::ScriptDialogs::UploadChoice;
    static constexpr int stackedBelow = 560;

    ScriptUploadedDialog(QWidget &host, const core::ScriptUploadResult &result);

    Choice choice() const { return m_choice; }
    QLabel *commandLabel() const { return m_command; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *shortcutButton() const { return m_shortcut; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void choose(Choice choice);
    void applyColours();

    Choice m_choice = Choice::close;
    QLabel *m_check;
    QLabel *m_command;
    QWidget *m_commandBox;
    QPushButton *m_close;
    QPushButton *m_copy;
    QPushButton *m_shortcut;
};

} // namespace corvane::ui
