/*
 * Builds the PIN dialog and hands the typed pair to a coroutine that the caller supplies. The
 * constructor makes two digit-only fields with digitsField and lays them out above the buttons.
 * Cancel rejects at once, while Save does nothing until submitThrough connects it. Each Save press
 * then starts submit, which disables input through setBusy, awaits the callback and closes the
 * dialog on true.
 */
#include "ui/settings/pin_dialog.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Makes one masked PIN field. The validator matches the whole text against 0 to 6 digits, so "12a"
// or a seventh digit is refused; the four-digit minimum is left to whoever receives the pair.
// parent is dereferenced for its theme, so it must not be null.
QLineEdit *digitsField(QWidget *parent, const QString &name)
{
    auto *field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(6);
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    field->setPlaceholderText(QStringLiteral("••••"));
    field->setObjectName(name);
    QAction *lock
        = field->addAction(Icons::icon(MaterialIcon::lock, ThemeColors::of(*parent).primary),
                           QLineEdit::LeadingPosition);
    lock->setText(QStringLiteral("PIN"));
    field->setMinimumHeight(40);
    return field;
}

} // namespace

PinDialog::PinDialog(QWidget &host)
    : OverlayDialog(host, Placement::centered)
    , m_pin(digitsField(panel(), QStringLiteral("pinField")))
    , m_confirmation(digitsField(panel(), QStringLiteral("confirmPinField")))
    , m_save(new QPushButton(QStringLiteral("Save PIN"), panel()))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("pinDialog"));
    setCardWidth(400);
    auto *title = new DialogTitle(QStringLiteral("Set PIN Lock"), panel());
    auto *line = new QLabel(QStringLiteral("Enter a 4-6 digit PIN to secure your app"), panel());
    line->setObjectName(QStringLiteral("dialogMessage"));
    line->setWordWrap(true);
    line->setProperty("role", QStringLiteral("muted"));

    auto *pinLabel = new QLabel(QStringLiteral("Enter PIN"), panel());
    pinLabel->setBuddy(m_pin);
    auto *confirmLabel = new QLabel(QStringLiteral("Confirm PIN"), panel());
    confirmLabel->setBuddy(m_confirmation);
    m_pin->setAccessibleName(pinLabel->text());
    m_confirmation->setAccessibleName(confirmLabel->text());

    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("kind", QStringLiteral("primary"));
    // As the default button, Save is what Enter activates in the dialog.
    m_save->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    QVBoxLayout *column = panelLayout();
    column->addWidget(title);
    column->addWidget(line);
    column->addSpacing(Spacing::xs);
    column->addWidget(pinLabel);
    column->addWidget(m_pin);
    column->addWidget(confirmLabel);
    column->addWidget(m_confirmation);
    column->addSpacing(Spacing::s);
    column->addLayout(buttons);

    // setBusy leaves Cancel enabled, so the dialog can still be closed while a PIN is being
    // stored.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFocusWidget(m_pin);
}

void PinDialog::submitThrough(std::function<QCoro::Task<bool>(QString, QString)> submit)
{
    // Each click starts a new submit coroutine; its task is not kept and runs on by itself.
    connect(m_save, &QPushButton::clicked, this, [this, submit] { this->submit(submit); });
}

QCoro::Task<> PinDialog::submit(std::function<QCoro::Task<bool>(QString, QString)> submit)
{
    // The dialog may be closed and deleted during the await, for example by Cancel when
    // WA_DeleteOnClose is set; self is then null and no member is touched.
    QPointer<PinDialog> self(this);
    setBusy(true);
    auto submitting = submit(m_pin->text(), m_confirmation->text());
    const bool close = co_await submitting;
    if (!self)
        co_return;
    // Input comes back so that a refused pair can be corrected; only true closes the dialog.
    setBusy(false);
    if (close)
        accept();
}

void PinDialog::setBusy(bool busy)
{
    m_pin->setEnabled(!busy);
    m_confirmation->setEnabled(!busy);
    m_save->setEnabled(!busy);
    // Leaving the busy state puts focus back in the first field for another try.
    if (!busy)
        m_pin->setFocus();
}

} // namespace corvane::ui
