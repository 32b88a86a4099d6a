#pragma once

#include "ui/widgets/overlay_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace corvane::ui {

// "Script Preview": the generated script as selectable monospace text, 500 high, with Close
// and Copy Script. Accepted means Copy Script.
class ScriptPreviewDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptPreviewDialog)

public:
    static constexpr int height = 500;
    static constexpr int width = 720;

    ScriptPreviewDialog(QWidget &host, const QString &script);

    QPlainTextEdit *scriptView() const { return m_view; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *copyButton() const { return m_copy; }

private:
    QPlainTextEdit *m_view;
    QPushButton *m_close;
    QPushButton *m_copy;
};

} // namespace corvane::ui
