/*
 * Builds the server picker shown before a shortcut runs: a title and a hint, then one pressable
 * row per server in a scrolling column. The constructor lays everything out once, and buildEntry
 * makes each row and wires its tap so the dialog accepts first and then emits chosen with that
 * server's id. The desktop flag picks a centered card or a bottom sheet, and only the sheet gets
 * the drag handle and the divider under the hint. entries() returns the rows in the order of the
 * given list.
 */
#include "ui/shortcuts/server_chooser.h"

#include "ui/shortcuts/drag_handle.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/pressable_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Makes a bare frame tagged with the divider role; nothing here gives it a shape or size.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

} // namespace

ServerChooser::ServerChooser(QWidget &host,
                             const QString &shortcutName,
                             const QList<core::ServerModel> &servers,
                             bool desktop)
    : OverlayDialog(host, desktop ? Placement::centered : Placement::bottomSheet)
{
    setObjectName(QStringLiteral("serverChooser"));
    setCardWidth(desktopWidth);
    if (!desktop)
        panelLayout()->addWidget(new DragHandle(panel()), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Execute: ") + shortcutName, panel());
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setProperty("role", QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    auto *line = new QLabel(QStringLiteral("Select a server"), panel());
    line->setObjectName(QStringLiteral("chooserHint"));
    line->setProperty("role", QStringLiteral("muted"));
    panelLayout()->addWidget(title);
    panelLayout()->addWidget(line);
    if (!desktop)
        panelLayout()->addWidget(divider(panel()));

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("serverEntries"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A divider goes before every row but the first, because m_entries is checked before the
    // append. Three servers give row, divider, row, divider, row, and an empty list leaves the
    // column empty.
    for (const core::ServerModel &server : servers) {
        if (!m_entries.isEmpty())
            column->addWidget(divider(list));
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
    // The minimum is the list's natural height, up to the cap. Rows totalling 250 pixels get a 250
    // minimum, and 900 pixels get 400 plus scrolling, so a short list is not squeezed.
    scroll->setMinimumHeight(qMin(maxListHeight, list->sizeHint().height()));
    panelLayout()->addWidget(scroll, 1);
}

// Finds the title label made in the constructor by its object name; it relies on that child
// existing.
QString ServerChooser::title() const
{
    return findChild<QLabel *>(QStringLiteral("dialogTitle"))->text();
}

PressableCard *ServerChooser::buildEntry(const core::ServerModel &server, QWidget *parent)
{
    auto *entry = new PressableCard(parent);
    entry->setObjectName(QStringLiteral("serverEntry"));
    entry->setAccessibleName(server.name);
    const QString address = server.username + QLatin1Char('@') + server.host;
    entry->setAccessibleDescription(address);
    auto *icon = new GlyphButton(
        MaterialIcon::computer, server.name, 22, GlyphButton::Tone::primary, entry);
    // The icon only decorates the row: mouse events pass through it and it takes no focus, so the
    // card alone gets the tap and the keyboard.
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
    auto *chevron = new GlyphButton(
        MaterialIcon::chevronRight, server.name, 20, GlyphButton::Tone::muted, entry);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setFocusPolicy(Qt::NoFocus);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(where);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(Spacing::xs, Spacing::s, Spacing::xs, Spacing::s);
    row->setSpacing(Spacing::m);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(chevron);
    // The id is copied into the lambda. accept runs first, so the chooser is already closed when
    // listeners of chosen act.
    connect(entry, &PressableCard::tapped, this, [this, id = server.id] {
        accept();
        Q_EMIT chosen(id);
    });
    return entry;
}

} // namespace corvane::ui
