/*
 * A progress dialog shown while a command runs, closed only by finish. Pressing Cancel goes to the
 * overridden reject. On the first call, reject disables the button, relabels it and emits
 * cancelRequested, but leaves the dialog open. finish closes the dialog as accepted, and mouse
 * presses on the dialog are swallowed. Because QDialog sends Escape through reject, the key acts
 * like the button.
 */
#include "ui/shortcuts/running_dialog.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/progress_ring.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

RunningDialog::RunningDialog(QWidget &host, const QString &shortcutName)
    : OverlayDialog(host, Placement::centered)
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("runningDialog"));
    setCardWidth(360);
    auto *ring = new ProgressRing(44, panel());
    // The name is quoted and shown as plain text, so markup in it appears literally.
    auto *title = new QLabel(QStringLiteral("Running \"%1\"").arg(shortcutName), panel());
    title->setObjectName(QStringLiteral("runningTitle"));
    title->setProperty("role", QStringLiteral("heading"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto *line = new QLabel(QStringLiteral("Executing command on server..."), panel());
    line->setObjectName(QStringLiteral("runningLine"));
    line->setProperty("role", QStringLiteral("muted"));
    line->setAlignment(Qt::AlignCenter);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    panelLayout()->setSpacing(Spacing::m);
    panelLayout()->addWidget(ring, 0, Qt::AlignHCenter);
    panelLayout()->addWidget(title);
    panelLayout()->addWidget(line);
    panelLayout()->addSpacing(Spacing::xs);
    panelLayout()->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // This connects to the overridden reject, so clicking Cancel asks for cancellation instead of
    // closing the dialog.
    connect(m_cancel, &QPushButton::clicked, this, &RunningDialog::reject);
}

void RunningDialog::reject()
{
    // m_cancelling is never cleared here, so cancelRequested is emitted at most once per dialog;
    // later clicks or Escape do nothing.
    if (m_cancelling)
        return;
    m_cancelling = true;
    m_cancel->setEnabled(false);
    m_cancel->setText(QStringLiteral("Cancelling..."));
    Q_EMIT cancelRequested();
}

void RunningDialog::finish()
{
    // The way this dialog closes, and as accepted; reject never closes it.
    QDialog::done(QDialog::Accepted);
}

void RunningDialog::mousePressEvent(QMouseEvent *event)
{
    // Not the scrim's close: the run goes on until it ends or is cancelled.
    event->accept();
}

} // namespace corvane::ui
