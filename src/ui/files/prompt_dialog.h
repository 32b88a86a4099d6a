#pragma once

#include "ui/files/overlay_dialog.h"
#include "ui/widgets/material_icon.h"

class QHBoxLayout;
class QPushButton;

namespace corvane::ui {

// A yes/no question drawn over the window: the title, the message and two buttons. Accepted
// means the user went ahead. The tone decides how the confirming button looks and which button
// Enter presses.
class PromptDialog : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromptDialog)

public:
    enum class Tone {
        plain,       // the confirming button filled and the default
        destructive, // the confirming button red; Enter cancels
    };

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    PromptDialog(QWidget &host,
                 const QString &title,
                 const QString &message,
                 const QString &confirmLabel,
                 const QString &cancelLabel,
                 Tone tone);

    // Puts an icon in front of the title, in the given colour.
    void setTitleGlyph(MaterialIcon glyph, const QColor &colour);

private:
    QHBoxLayout *m_titleRow;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
