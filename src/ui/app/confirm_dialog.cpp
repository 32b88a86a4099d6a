/*
 * Builds a question dialog with a heading, a message, optional details and the cancel and confirm
 * buttons, confirm on the right; confirm accepts and cancel rejects. The layout ends with a width
 * spacer whose position setDetails relies on.
 */
#include "ui/app/confirm_dialog.h"

#include "ui/theme/spacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int minimumContentWidth = 392;
}

ConfirmDialog::ConfirmDialog(const QString &title,
                             const QString &message,
                             const QString &confirmLabel,
                             const QString &cancelLabel,
                             QWidget *parent)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
    , m_confirm(new QPushButton(confirmLabel, this))
    , m_cancel(new QPushButton(cancelLabel, this))
{
    setWindowTitle(title);

    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setProperty("role", QStringLiteral("title"));
    heading->setWordWrap(true);
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    // An empty message hides its label, so it adds no gap between the title and the buttons.
    text->setVisible(!message.isEmpty());

    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", QStringLiteral("primary"));
    // As the default button, confirm answers the Enter key.
    m_confirm->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *button : {m_confirm, m_cancel})
        button->setCursor(Qt::PointingHandCursor);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    m_layout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::l + Spacing::xs);
    m_layout->setSpacing(Spacing::m);
    m_layout->addWidget(heading);
    m_layout->addWidget(text);
    m_layout->addSpacing(Spacing::s);
    m_layout->addLayout(buttons);
    // A floor for the width that still lets the layout grow the dialog for wide details; a
    // minimum set on the dialog itself would stop the layout from doing that.
    m_layout->addSpacerItem(new QSpacerItem(minimumContentWidth, 0, QSizePolicy::Minimum));
}

void ConfirmDialog::setDetails(QWidget *details)
{
    details->setParent(this);
    // Above the spacing, the buttons and the width floor.
    m_layout->insertWidget(m_layout->count() - 3, details);
}

} // namespace corvane::ui
