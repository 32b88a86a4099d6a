#pragma once

#include "ui/widgets/overlay_dialog.h"

class QLabel;
class QPushButton;

namespace corvane::core {
class Clipboard;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

// The shortcuts as the JSON text an import takes back, with a button that copies it.
class ExportShortcutsDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportShortcutsDialog)

public:
    ExportShortcutsDialog(QWidget &host,
                          const QString &json,
                          core::Clipboard &clipboard,
                          core::Toaster &toaster);

    QString text() const;
    QPushButton *copyButton() const { return m_copy; }

private:
    QString m_json;
    QLabel *m_text;
    QPushButton *m_copy;
};

} // namespace corvane::ui
