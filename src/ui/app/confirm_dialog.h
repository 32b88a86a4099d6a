#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane::ui {

// A question with two answers: a title, a message, optional details and the two buttons, the
// confirming one on the right. Accepted means the user confirmed.
class ConfirmDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    ConfirmDialog(const QString &title,
                  const QString &message,
                  const QString &confirmLabel,
                  const QString &cancelLabel,
                  QWidget *parent = nullptr);

    // Shown between the message and the buttons; the dialog takes ownership.
    void setDetails(QWidget *details);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QVBoxLayout *m_layout;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
