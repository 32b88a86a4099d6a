/*
 * Builds a centred chooser listing servers. Each server becomes a pressable row showing its name
 * and user@host:port, and the rows are stacked in a scroll area under a title. A Cancel button
 * rejects the dialog. Tapping a row accepts the dialog and then emits chosen with that server's
 * id. The rows are kept in m_entries in input order, and an empty list leaves just the title and
 * Cancel.
 */
#include "ui/scripts/script_server_chooser.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/pressable_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

ScriptServerChooser::ScriptServerChooser(QWidget &host, const QList<core::ServerModel> &servers)
    : OverlayDialog(host, Placement::centered)
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("scriptServerChooser"));
    setCardWidth(cardWidth);
    auto *title = new QLabel(QStringLiteral("Select Server"), panel());
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setProperty("role", QStringLiteral("title"));

    // Created without a parent; the scroll area takes it over through setWidget.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("serverEntries"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const core::ServerModel &server : servers) {
        PressableCard *entry = buildEntry(server, list);
        column->addWidget(entry);
        m_entries << entry;
    }
    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("serverScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setMaximumHeight(maxListHeight);
    // The minimum height is the list's natural height capped at maxListHeight, so short lists show
    // whole and long ones scroll. For example, three rows of 60 give 180 when the cap is larger.
    scroll->setMinimumHeight(qMin(maxListHeight, list->sizeHint().height()));

    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    panelLayout()->setSpacing(Spacing::s);
    panelLayout()->addWidget(title);
    panelLayout()->addWidget(scroll, 1);
    panelLayout()->addWidget(m_cancel, 0, Qt::AlignRight);
}

PressableCard *ScriptServerChooser::buildEntry(const core::ServerModel &server, QWidget *parent)
{
    auto *entry = new PressableCard(parent);
    entry->setObjectName(QStringLiteral("serverEntry"));
    entry->setAccessibleName(server.name);
    const QString address
        = QStringLiteral("%1@%2:%3").arg(server.username, server.host).arg(server.port);
    entry->setAccessibleDescription(address);
    auto *icon = new GlyphButton(
        MaterialIcon::computer, server.name, 22, GlyphButton::Tone::primary, entry);
    // The icon is decoration only: mouse events pass through to the card, so a press on it still
    // counts as a tap.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    auto *name = new ElidedLabel(server.name, entry);
    name->setObjectName(QStringLiteral("serverName"));
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    auto *where = new ElidedLabel(address, entry);
    where->setObjectName(QStringLiteral("serverAddress"));
    where->setProperty("role", QStringLiteral("caption"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(where);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(Spacing::xs, Spacing::s, Spacing::xs, Spacing::s);
    row->setSpacing(Spacing::m);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    // The id is captured by value, so the lambda does not refer to the caller's list. accept()
    // runs before chosen is emitted, so listeners see a dialog that is already accepted.
    connect(entry, &PressableCard::tapped, this, [this, id = server.id] {
        accept();
        Q_EMIT chosen(id);
    });
    return entry;
}

} // namespace corvane::ui
