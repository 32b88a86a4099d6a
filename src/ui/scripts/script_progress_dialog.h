#pragma once

#include "ui/widgets/overlay_dialog.h"

class QLabel;

namespace corvane::ui {

// A spinner and a line while an upload goes on. Neither a tap beside it, Escape nor the back
// step closes it: whoever runs the upload does, once its step is over.
class ScriptProgressDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptProgressDialog)

public:
    ScriptProgressDialog(QWidget &host, const QString &message);

    QString message() const;
    void setMessage(const QString &message);
    void reject() override;
    void finish();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_message;
};

} // namespace corvane::ui
