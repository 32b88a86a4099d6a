#pragma once

#include "core/database/record_dialogs.h"
#include "ui/widgets/overlay_dialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane::ui {

// The data grid's editor for one cell: where the cell is, its current value and a field for the
// new one. The confirming button reports the text; whoever opened the editor decides whether
// that closes it, or shows why not.
class CellEditorDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellEditorDialog)

public:
    CellEditorDialog(QWidget &host, const core::RecordDialogs::CellEdit &edit);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *problemLabel() const { return m_problem; }
    QString text() const;

    void setBusy(bool busy);
    void showProblem(const QString &problem);

Q_SIGNALS:
    void submitted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_field;
    QLabel *m_problem;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
