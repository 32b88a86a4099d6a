#pragma once

#include "core/database/record_dialogs.h"
#include "ui/widgets/overlay_dialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane::ui {

// The data grid's editor for a JSON cell: the value indented for reading, checked on every
// change, and savable only while it parses.
class JsonEditorDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JsonEditorDialog)

public:
    JsonEditorDialog(QWidget &host, const core::RecordDialogs::CellEdit &edit);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_error; }
    QString text() const;

    void setBusy(bool busy);
    void showProblem(const QString &problem);

Q_SIGNALS:
    void submitted(const QString &text);

private:
    void check();

    QPlainTextEdit *m_field;
    QLabel *m_error;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
