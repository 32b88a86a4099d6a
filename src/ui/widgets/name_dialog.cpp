/*
 * A centred overlay dialog that asks for one name: a header with glyph and title, an optional
 * caption, the field, and Cancel and confirm buttons. Confirming emits submitted with the field's
 * text. submitThrough connects that signal to tryName, which disables the field and button, awaits
 * the caller's coroutine and closes the dialog only when it returns true. Cancel rejects at once.
 */
#include "ui/widgets/name_dialog.h"

#include <QPointer>

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Tries one typed name while the dialog waits; closes it when the name was taken care of.
QCoro::Task<void>
tryName(QPointer<NameDialog> dialog, std::function<QCoro::Task<bool>(QString)> submit, QString text)
{
    dialog->setBusy(true);
    auto submitting = submit(text);
    const bool close = co_await submitting;
    // The QPointer is checked after the await because the dialog may be gone once the submit
    // finishes. On false the dialog stays open, with the field enabled and focused for another
    // try.
    if (!dialog)
        co_return;
    dialog->setBusy(false);
    if (close)
        dialog->accept();
}

} // namespace

NameDialog::NameDialog(QWidget &host, const Texts &texts, const QString &initialText)
    : OverlayDialog(host, Placement::centered)
    , m_title(new DialogTitle(texts.title, panel()))
    , m_field(new QLineEdit(initialText, panel()))
    , m_confirm(new QPushButton(texts.confirm, panel()))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("nameDialog"));
    auto *icon = new QLabel(panel());
    // The glyph takes the host's primary colour at construction.
    icon->setPixmap(Icons::pixmap(
        texts.glyph, ThemeColors::of(host).primary, Spacing::dialogIcon, devicePixelRatioF()));
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::s);
    header->addWidget(icon);
    header->addWidget(m_title, 1);

    auto *label = new QLabel(texts.label, panel());
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(m_field);
    // A dialog that only hints at what to type has no caption; the hint names the field.
    if (texts.label.isEmpty()) {
        label->hide();
        m_field->setAccessibleName(texts.hint);
    }
    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setPlaceholderText(texts.hint);
    // Selecting the initial text lets the first keystroke replace it.
    m_field->selectAll();

    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", QStringLiteral("primary"));
    // As the default button it answers Enter pressed in the field.
    m_confirm->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    panelLayout()->addLayout(header);
    panelLayout()->addWidget(label);
    panelLayout()->addWidget(m_field);
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT submitted(m_field->text()); });
    setFocusWidget(m_field);
}

QString NameDialog::title() const
{
    return m_title->text();
}

void NameDialog::setBusy(bool busy)
{
    m_field->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    // Refocusing after a try lets the user type again without clicking.
    if (!busy)
        m_field->setFocus();
}

void NameDialog::submitThrough(std::function<QCoro::Task<bool>(QString)> submit)
{
    // Each call adds one more connection, so after two calls every confirm runs both submit
    // functions. The lambda passes this into a QPointer, which tryName checks after awaiting.
    connect(this, &NameDialog::submitted, this, [this, submit](const QString &text) {
        tryName(this, submit, text);
    });
}

} // namespace corvane::ui
