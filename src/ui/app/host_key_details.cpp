/*
 * Builds a card that shows a host key prompt's endpoint, key type and fingerprint as captioned
 * rows of a form layout. Every value is plain text the user can select with the mouse.
 */
#include "ui/app/host_key_details.h"

#include "ui/theme/spacing.h"

#include <QFormLayout>
#include <QLabel>

namespace corvane::ui {

namespace {
QLabel *value(const QString &text, const char *objectName, const char *role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setProperty("role", QString::fromLatin1(role));
    label->setTextFormat(Qt::PlainText);
    // Selectable, so the user can copy the fingerprint or the host to compare it elsewhere.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A fingerprint is one long word; it must show whole, never cut or wrapped mid-way.
    label->setWordWrap(false);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}
} // namespace

// The endpoint uses the "heading" role, and the key type and the fingerprint use the "mono" role,
// each with its caption on the left.
HostKeyDetails::HostKeyDetails(const core::HostKeyPrompt &prompt, QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    auto *form = new QFormLayout(this);
    form->setContentsMargins(Spacing::l, Spacing::m, Spacing::l, Spacing::m);
    form->setHorizontalSpacing(Spacing::l);
    form->setVerticalSpacing(Spacing::s);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->addRow(caption(QStringLiteral("Host"), this),
                 value(endpoint(prompt), "hostKeyEndpoint", "heading", this));
    form->addRow(caption(QStringLiteral("Key type"), this),
                 value(prompt.keyType, "hostKeyType", "mono", this));
    form->addRow(caption(QStringLiteral("Fingerprint"), this),
                 value(prompt.fingerprint, "hostKeyFingerprint", "mono", this));
}

// Any host that contains a colon is put in brackets: "fe80::1" with port 22 gives "[fe80::1]:22",
// while "server1" gives "server1:22".
QString HostKeyDetails::endpoint(const core::HostKeyPrompt &prompt)
{
    // IPv6 literals need brackets before a port can follow them.
    const QString host = prompt.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(prompt.host)
                             : prompt.host;
    return QStringLiteral("%1:%2").arg(host).arg(prompt.port);
}

} // namespace corvane::ui
