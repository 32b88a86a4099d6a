#pragma once

#include "ui/widgets/overlay_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;
class QPushButton;

namespace corvane::ui {

// "Set PIN Lock": the PIN and its confirmation, digits only and at most six of them. The typed
// pair goes to whoever opened the dialog, which decides whether it closes; while a PIN is being
// stored the dialog takes no input.
class PinDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinDialog)

public:
    explicit PinDialog(QWidget &host);

    QLineEdit *pinField() const { return m_pin; }
    QLineEdit *confirmField() const { return m_confirmation; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Each pair goes to submit while the dialog waits; true closes the dialog.
    void submitThrough(std::function<QCoro::Task<bool>(QString, QString)> submit);

private:
    QCoro::Task<> submit(std::function<QCoro::Task<bool>(QString, QString)> submit);
    void setBusy(bool busy);

    QLineEdit *m_pin;
    QLineEdit *m_confirmation;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
