/*
 * Builds the options menu for one shortcut: a title, then four tiles for execute, edit, duplicate
 * and delete, in that order. addTile makes each tile and records it against its Option in m_tiles.
 * On a tap the dialog accepts and then emits chosen with that option. tile() looks a tile up by
 * option, and the desktop flag picks a centered card or a bottom sheet with a drag handle.
 */
#include "ui/shortcuts/shortcut_options.h"

#include "ui/shortcuts/accent_button.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/drag_handle.h"
#include "ui/widgets/pressable_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

ShortcutOptions::ShortcutOptions(QWidget &host, const core::ShortcutModel &shortcut, bool desktop)
    : OverlayDialog(host, desktop ? Placement::centered : Placement::bottomSheet)
    , m_shortcut(shortcut)
{
    setObjectName(QStringLiteral("shortcutOptions"));
    setCardWidth(desktopWidth);
    // Tight spacing between the tiles; the title gets extra space of its own above and below.
    panelLayout()->setSpacing(Spacing::xs);
    if (!desktop)
        panelLayout()->addWidget(new DragHandle(panel()), 0, Qt::AlignHCenter);
    auto *title = new DialogTitle(QStringLiteral("Shortcut Options"), panel());
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addWidget(title);
    panelLayout()->addSpacing(Spacing::s);
    addTile(Option::execute,
            MaterialIcon::playArrow,
            QStringLiteral("Execute"),
            QStringLiteral("Run this command on a server"),
            Accent::green);
    addTile(Option::edit,
            MaterialIcon::edit,
            QStringLiteral("Edit"),
            QStringLiteral("Modify command or name"),
            Accent::blue);
    addTile(Option::duplicate,
            MaterialIcon::contentCopy,
            QStringLiteral("Duplicate"),
            QStringLiteral("Create a copy of this command"),
            Accent::purple);
    addTile(Option::remove,
            MaterialIcon::trash,
            QStringLiteral("Delete"),
            QStringLiteral("Remove this command permanently"),
            Accent::red);
}

void ShortcutOptions::addTile(
    Option option, MaterialIcon glyph, const QString &title, const QString &subtitle, Accent accent)
{
    auto *tile = new PressableCard(panel());
    // The object name follows the title in lower case, so "Delete" gives option_delete.
    tile->setObjectName(QStringLiteral("option_") + title.toLower());
    tile->setAccessibleName(title);
    tile->setAccessibleDescription(subtitle);
    auto *icon = new AccentButton(glyph, title, accent, 20, tile);
    // Part of the tile: the tile takes the click and the keyboard.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    auto *heading = new QLabel(title, tile);
    heading->setObjectName(QStringLiteral("optionTitle"));
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(15);
    heading->setFont(font);
    // Only the red accent, used by the delete tile, gives its heading the error role.
    if (accent == Accent::red)
        heading->setProperty("role", QStringLiteral("error"));
    auto *line = new QLabel(subtitle, tile);
    line->setObjectName(QStringLiteral("optionSubtitle"));
    line->setProperty("role", QStringLiteral("caption"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading);
    texts->addWidget(line);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(Spacing::s, Spacing::s, Spacing::s, Spacing::s);
    row->setSpacing(Spacing::m);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    panelLayout()->addWidget(tile);
    // The constructor adds each Option once, so a lookup finds at most one match.
    m_tiles.append({option, tile});
    // accept comes first, so the options are closed before the handler of chosen opens the next
    // dialog.
    connect(tile, &PressableCard::tapped, this, [this, option] {
        accept();
        Q_EMIT chosen(option);
    });
}

// Scans in insertion order and returns the first tile for that option, or null if none was added.
PressableCard *ShortcutOptions::tile(Option option) const
{
    for (const auto &[kind, tile] : m_tiles) {
        if (kind == option)
            return tile;
    }
    return nullptr;
}

} // namespace corvane::ui
