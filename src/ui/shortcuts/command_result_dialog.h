#pragma once

#include "core/shortcuts/shortcut_controller.h"
#include "ui/widgets/overlay_dialog.h"

class QLabel;
class QPushButton;

namespace corvane::core {
class Clipboard;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class OutputTextView;

// What a run gave: whether it succeeded (exit status 0), what it printed, and a note when the
// output was cut or the run was cancelled. Copy Output puts the output on the clipboard.
class CommandResultDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandResultDialog)

public:
    static constexpr int desktopWidth = 600;
    // Of the window's height.
    static constexpr double maxHeightShare = 0.7;

    CommandResultDialog(QWidget &host,
                        const QString &shortcutName,
                        const core::ShortcutController::CommandResult &result,
                        bool desktop,
                        core::Clipboard &clipboard,
                        core::Toaster &toaster);

    bool isSuccess() const { return m_result.success; }
    QString title() const;
    // The output as shown, or the line shown in its place when there is none.
    QString shownText() const;
    // Null when there is no output.
    OutputTextView *outputView() const { return m_output; }
    // The line under the title about how the command ended.
    QString statusText() const;
    // Empty unless the output was cut.
    QString noteText() const;
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

    static QString cutNote();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader(const QString &shortcutName);
    QWidget *buildOutput();
    void copyOutput();

    core::ShortcutController::CommandResult m_result;
    core::Clipboard &m_clipboard;
    core::Toaster &m_toaster;
    bool m_desktop;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    // The line shown when there is no output; the output itself otherwise.
    QLabel *m_shown = nullptr;
    OutputTextView *m_output = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_copy;
    QPushButton *m_close;
};

} // namespace corvane::ui
