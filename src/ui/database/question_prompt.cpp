#include "ui/database/question_prompt.h"

#include "ui/theme/spacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

QuestionPrompt::QuestionPrompt(QWidget &host,
                               const QString &title,
                               const QString &message,
                               const QString &confirmLabel,
                               const QString &cancelLabel)
    : OverlayDialog(host, Placement::centered)
    , m_confirm(new QPushButton(confirmLabel, panel()))
    , m_cancel(new QPushButton(cancelLabel, panel()))
{
    setObjectName(QStringLiteral("questionPrompt"));
    auto *heading = new QLabel(title, panel());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setProperty("role", QStringLiteral("title"));
    auto *text = new QLabel(message, panel());
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", QStringLiteral("primary"));
    m_confirm->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    panelLayout()->addWidget(heading);
    panelLayout()->addWidget(text);
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFocusWidget(m_confirm);
}

} // namespace corvane::ui
