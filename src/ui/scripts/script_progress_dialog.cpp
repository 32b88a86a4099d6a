/*
 * Shows a centred card, 340 wide, with a spinning ring and a wrapping message that the caller can
 * change. Only finish() closes it, by accepting; reject() does nothing and presses on the dialog
 * are swallowed.
 */
#include "ui/scripts/script_progress_dialog.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/progress_ring.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvane::ui {

ScriptProgressDialog::ScriptProgressDialog(QWidget &host, const QString &message)
    : OverlayDialog(host, Placement::centered)
    , m_message(new QLabel(message, panel()))
{
    setObjectName(QStringLiteral("scriptProgressDialog"));
    setCardWidth(340);
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    auto *ring = new ProgressRing(40, panel());
    // The ring keeps the first message as its accessible name; setMessage does not update it.
    ring->setAccessibleName(message);
    panelLayout()->setSpacing(Spacing::l);
    panelLayout()->addWidget(ring, 0, Qt::AlignHCenter);
    panelLayout()->addWidget(m_message);
}

QString ScriptProgressDialog::message() const
{
    return m_message->text();
}

void ScriptProgressDialog::setMessage(const QString &message)
{
    m_message->setText(message);
}

void ScriptProgressDialog::reject()
{
    // Not dismissible: the upload it stands for goes on either way.
}

void ScriptProgressDialog::finish()
{
    // Calls QDialog::done directly because reject is disabled, which leaves this as the one way
    // out.
    QDialog::done(QDialog::Accepted);
}

void ScriptProgressDialog::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted without calling the base handler, so no click on the dialog reaches
    // OverlayDialog.
    event->accept();
}

} // namespace corvane::ui
