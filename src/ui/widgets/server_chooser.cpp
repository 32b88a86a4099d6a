/*
 * Builds a dialog that lists the given servers in a scroll area, one pressable row each, in list
 * order, and keeps the rows in m_entries in that same order. A Look shapes it: a centred card or a
 * bottom sheet with a drag handle, an optional hint, dividers and chevrons between rows, and an
 * optional Cancel button. A tap on a row accepts the dialog and then emits chosen with that
 * server's id. The Cancel button rejects without emitting anything.
 */
#include "ui/widgets/server_chooser.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/drag_handle.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/pressable_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// A bare frame marked with the divider role for styling.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

} // namespace

ServerChooser::ServerChooser(QWidget &host,
                             const QList<core::ServerModel> &servers,
                             const Look &look)
    : OverlayDialog(host, look.sheet ? Placement::bottomSheet : Placement::centered)
{
    setObjectName(QStringLiteral("serverChooser"));
    setCardWidth(look.cardWidth);
    if (look.sheet)
        panelLayout()->addWidget(new DragHandle(panel()), 0, Qt::AlignHCenter);
    m_title = addTitle(look.title);
    // Plain text so a title holding markup characters shows them literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    if (!look.hint.isEmpty()) {
        auto *hint = new QLabel(look.hint, panel());
        hint->setObjectName(QStringLiteral("chooserHint"));
        hint->setProperty("role", QStringLiteral("muted"));
        panelLayout()->addWidget(hint);
    }
    if (look.sheet)
        panelLayout()->addWidget(divider(panel()));

    // The list has no parent until setWidget hands it to the scroll area.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("serverEntries"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const core::ServerModel &server : servers) {
        // Dividers go only between rows: none before the first, because m_entries is still empty
        // then, so three servers give two dividers.
        if (look.linkedRows && !m_entries.isEmpty())
            column->addWidget(divider(list));
        PressableCard *entry = buildEntry(server, look, list);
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
    // The list's height, capped at 400, is the minimum; a list hinting 250 pixels gets a 250
    // minimum, and one hinting 900 gets 400 and scrolls.
    scroll->setMinimumHeight(qMin(maxListHeight, list->sizeHint().height()));
    panelLayout()->addWidget(scroll, 1);

    if (look.cancellable) {
        m_cancel = new QPushButton(QStringLiteral("Cancel"), panel());
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        m_cancel->setProperty("kind", QStringLiteral("text"));
        // Rejecting sends no chosen signal.
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The panel's spacing drops to the small step only when a Cancel button is added.
        panelLayout()->setSpacing(Spacing::s);
        panelLayout()->addWidget(m_cancel, 0, Qt::AlignRight);
    }
}

QString ServerChooser::title() const
{
    return m_title->text();
}

PressableCard *
ServerChooser::buildEntry(const core::ServerModel &server, const Look &look, QWidget *parent)
{
    auto *entry = new PressableCard(parent);
    entry->setObjectName(QStringLiteral("serverEntry"));
    entry->setAccessibleName(server.name);
    const QString address
        = look.withPort
              ? QStringLiteral("%1@%2:%3").arg(server.username, server.host).arg(server.port)
              : server.username + QLatin1Char('@') + server.host;
    entry->setAccessibleDescription(address);
    auto *icon = new GlyphButton(
        MaterialIcon::computer, server.name, 22, GlyphButton::Tone::primary, entry);
    // The icon and chevron are decoration: they let mouse presses through to the row and take no
    // focus, so the whole row is one target.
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
    if (look.linkedRows) {
        auto *chevron = new GlyphButton(
            MaterialIcon::chevronRight, server.name, 20, GlyphButton::Tone::muted, entry);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        chevron->setFocusPolicy(Qt::NoFocus);
        row->addWidget(chevron);
    }
    // The id is captured by value when the row is built. Accept runs before chosen, so the dialog
    // is already closed when listeners get the id.
    connect(entry, &PressableCard::tapped, this, [this, id = server.id] {
        accept();
        Q_EMIT chosen(id);
    });
    return entry;
}

} // namespace corvane::ui
