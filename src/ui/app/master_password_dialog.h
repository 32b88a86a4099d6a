#pragma once

#include "core/app/dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane::ui {

// Asks for the master password of the vault file. In create mode it explains the vault and asks
// for the new password twice; it closes accepted only with an answer that can be used.
class MasterPasswordDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MasterPasswordDialog)

public:
    MasterPasswordDialog(const core::MasterPasswordRequest &request, QWidget *parent = nullptr);

    // The accepted password; the fields are emptied, so the text does not stay in them for the
    // rest of the dialog's life.
    QString takePassword();

    static QString createTitle();
    static QString unlockTitle();
    static QString createMessage();
    static QString unlockMessage();
    static constexpr int minimumLength = 8;

private:
    void submit();
    void showProblem(const QString &problem);

    core::MasterPasswordRequest::Mode m_mode;
    QLineEdit *m_password;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_problem;
    QPushButton *m_accept;
};

} // namespace corvane::ui
