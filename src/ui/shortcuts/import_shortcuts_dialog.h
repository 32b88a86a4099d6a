#pragma once

#include "ui/widgets/overlay_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace corvane::ui {

// Takes the JSON text of an export, pasted in. Import closes the dialog accepted; what the text
// holds is for the caller to read.
class ImportShortcutsDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportShortcutsDialog)

public:
    static constexpr int visibleLines = 10;

    explicit ImportShortcutsDialog(QWidget &host);

    QString text() const;
    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPlainTextEdit *m_editor;
    QPushButton *m_import;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
