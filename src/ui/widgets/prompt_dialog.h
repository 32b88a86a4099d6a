#pragma once

#include "ui/widgets/material_icon.h"
#include "ui/widgets/overlay_dialog.h"

class QHBoxLayout;
class QPushButton;

namespace corvane::ui {

// The one way to ask yes or no: a card over the window with the title, the message, optional
// details and two buttons, the confirming one on the right. Accepted means the user went ahead.
// The tone decides how the confirming button looks and which button Enter presses.
class PromptDialog : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromptDialog)

public:
    enum class Tone {
        plain,       // the confirming button filled and the default
        cautious,    // the confirming button filled; Enter cancels
        destructive, // the confirming button red; Enter cancels
    };

    // An empty message shows no message line; an empty cancel label shows no cancel button,
    // for a notice that only needs closing.
    PromptDialog(QWidget &host,
                 const QString &title,
                 const QString &message,
                 const QString &confirmLabel,
                 const QString &cancelLabel,
                 Tone tone = Tone::plain);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Shown between the message and the buttons; the dialog takes ownership and widens the
    // card when the details need it.
    void setDetails(QWidget *details);
    // Puts an icon in front of the title, in the given colour.
    void setTitleGlyph(MaterialIcon glyph, const QColor &colour);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QHBoxLayout *m_titleRow;
    QWidget *m_details = nullptr;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
