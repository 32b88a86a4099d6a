/*
 * Builds the dialog that asks for the vault's master password, in create or unlock mode as the
 * request says. Create mode adds a second, confirming field. In that mode submit() accepts only a
 * non-empty password of at least minimumLength characters that matches the confirmation; unlock
 * mode checks only that it is non-empty. Problems appear in an error label that is hidden while
 * its text is empty. After acceptance, takePassword() hands out the text and empties the fields.
 */
#include "ui/app/master_password_dialog.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Width of the zero-height spacer at the bottom of the layout, which keeps the dialog at least
// this wide.
constexpr int minimumContentWidth = 440;

QLineEdit *passwordField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    // Masked echo, plus hints asking input methods not to show, store or predict the typed text.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return field;
}

QLabel *fieldLabel(const QString &text, QLineEdit *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Ties the label to its field and gives the field the label's text as its accessible name.
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

} // namespace

MasterPasswordDialog::MasterPasswordDialog(const core::MasterPasswordRequest &request,
                                           QWidget *parent)
    : QDialog(parent)
    , m_mode(request.mode)
    , m_password(passwordField(QStringLiteral("masterPasswordField"), this))
    , m_problem(new QLabel(this))
    , m_accept(new QPushButton(this))
{
    // m_confirm is created only in this mode, and the later code tells the modes apart by whether
    // it is null.
    const bool creating = m_mode == core::MasterPasswordRequest::Mode::create;
    setObjectName(QStringLiteral("masterPasswordDialog"));
    const QString title = creating ? createTitle() : unlockTitle();
    setWindowTitle(title);

    auto *heading = new DialogTitle(title, this);
    heading->setWordWrap(true);
    auto *message = new QLabel(creating ? createMessage() : unlockMessage(), this);
    message->setObjectName(QStringLiteral("dialogMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::l + Spacing::xs);
    layout->setSpacing(Spacing::m);
    layout->addWidget(heading);
    layout->addWidget(message);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(Spacing::xs);
    fields->addWidget(fieldLabel(QStringLiteral("Master password"), m_password, this));
    fields->addWidget(m_password);
    if (creating) {
        m_confirm = passwordField(QStringLiteral("confirmPasswordField"), this);
        fields->addSpacing(Spacing::s);
        fields->addWidget(fieldLabel(QStringLiteral("Confirm master password"), m_confirm, this));
        fields->addWidget(m_confirm);
    }
    layout->addSpacing(Spacing::s);
    layout->addLayout(fields);

    m_problem->setObjectName(QStringLiteral("masterPasswordProblem"));
    m_problem->setProperty("role", QStringLiteral("error"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    // Shows the request's problem from the start; an empty problem leaves the label hidden.
    showProblem(request.problem);
    layout->addWidget(m_problem);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_accept->setObjectName(QStringLiteral("confirmButton"));
    m_accept->setText(creating ? QStringLiteral("Create vault") : QStringLiteral("Unlock"));
    m_accept->setProperty("kind", QStringLiteral("primary"));
    // As the default button it is pressed when Enter is hit in a field, which runs submit().
    m_accept->setDefault(true);
    for (QPushButton *button : {m_accept, cancel})
        button->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting goes through submit() rather than straight to accept(), so an unusable answer
    // keeps the dialog open.
    connect(m_accept, &QPushButton::clicked, this, &MasterPasswordDialog::submit);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_accept);
    layout->addSpacing(Spacing::s);
    layout->addLayout(buttons);
    layout->addSpacerItem(new QSpacerItem(minimumContentWidth, 0, QSizePolicy::Minimum));

    m_password->setFocus();
}

QString MasterPasswordDialog::takePassword()
{
    // The text is read before the fields are cleared. In unlock mode there is no confirm field to
    // clear.
    const QString typed = m_password->text();
    m_password->clear();
    if (m_confirm)
        m_confirm->clear();
    return typed;
}

QString MasterPasswordDialog::createTitle()
{
    return QStringLiteral("Create a master password");
}

QString MasterPasswordDialog::unlockTitle()
{
    return QStringLiteral("Unlock saved passwords");
}

QString MasterPasswordDialog::createMessage()
{
    return QStringLiteral(
        "No keyring is available on this computer, so Corvane keeps the passwords and keys of "
        "your servers in a file of its own, encrypted with a master password. You will be asked "
        "for it once each time Corvane starts.\n\nThe master password cannot be recovered: if you "
        "forget it, the saved passwords are lost and must be entered again.");
}

QString MasterPasswordDialog::unlockMessage()
{
    return QStringLiteral(
        "Enter your master password to use the passwords and keys Corvane has saved for your "
        "servers.");
}

void MasterPasswordDialog::submit()
{
    const QString typed = m_password->text();
    if (typed.isEmpty()) {
        showProblem(QStringLiteral("Enter the master password."));
        m_password->setFocus();
        return;
    }
    if (m_confirm) {
        // Length is counted in QString's UTF-16 units. For example, "abcdefg" has 7 and is refused
        // with "Use at least 8 characters."
        if (typed.size() < minimumLength) {
            showProblem(QStringLiteral("Use at least %1 characters.").arg(minimumLength));
            m_password->setFocus();
            return;
        }
        if (m_confirm->text() != typed) {
            showProblem(QStringLiteral("The two passwords do not match."));
            // On a mismatch only the confirmation is cleared, so the user retypes just that field.
            m_confirm->clear();
            m_confirm->setFocus();
            return;
        }
    }
    accept();
}

void MasterPasswordDialog::showProblem(const QString &problem)
{
    m_problem->setText(problem);
    // An empty problem hides the label, which also removes an earlier error.
    m_problem->setVisible(!problem.isEmpty());
    m_problem->setAccessibleName(problem);
}

} // namespace corvane::ui
