/*
 * Builds a bottom sheet of actions for one file entry: a drag handle, the entry's name as a
 * heading, then one flat button per action. Each button carries its Option as a property and is
 * recorded with its glyph code in two parallel lists, so refreshIcons can recolour them by index
 * and button() can find one by option. Clicking a button accepts the sheet first and only then
 * emits chosen with that option. A theme change restyles every button with the new colours.
 */
#include "ui/files/file_options_sheet.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/drag_handle.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

FileOptionsSheet::FileOptionsSheet(QWidget &host, const core::FileItem &item)
    : OverlayDialog(host, Placement::bottomSheet)
    , m_item(item)
{
    setObjectName(QStringLiteral("fileOptionsSheet"));
    panelLayout()->setSpacing(Spacing::xs);
    panelLayout()->addWidget(new DragHandle(panel()), 0, Qt::AlignHCenter);
    auto *title = new QLabel(item.name, panel());
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setProperty("role", QStringLiteral("heading"));
    // Plain text, so a file name holding markup characters is shown as typed instead of being
    // parsed as rich text.
    title->setTextFormat(Qt::PlainText);
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addWidget(title);
    panelLayout()->addSpacing(Spacing::xs);
    // Devices, pipes, sockets and broken links have no content to fetch: reading a pipe or a
    // device would never end.
    if (!item.isDirectory && item.isRegularFile && !item.isBrokenLink) {
        addOption(Option::download, 0xf090, QStringLiteral("Download"));
        addOption(Option::edit, 0xe3c9, QStringLiteral("Edit"));
    }
    addOption(Option::rename, 0xe9a2, QStringLiteral("Rename"));
    addOption(Option::details, 0xe88e, QStringLiteral("Details"));
    addOption(Option::remove, 0xe872, QStringLiteral("Delete"));
    // Runs once every button exists, because refreshIcons only styles what is already in
    // m_buttons.
    refreshIcons();
}

void FileOptionsSheet::addOption(Option option, char32_t glyph, const QString &label)
{
    auto *button = new QPushButton(label, panel());
    // The object name comes from the lower-cased label: "Delete" gives "option_delete".
    button->setObjectName(QStringLiteral("option_") + label.toLower());
    button->setProperty("option", QVariant::fromValue(option));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setIconSize(QSize(22, 22));
    panelLayout()->addWidget(button);
    // m_buttons and m_glyphs are appended together so index i names the same option in both;
    // refreshIcons depends on that pairing.
    m_buttons << button;
    m_glyphs << std::pair{option, glyph};
    connect(button, &QPushButton::clicked, this, [this, option] {
        // Accepting before emitting means every slot connected to chosen runs with the sheet
        // already accepted.
        accept();
        Q_EMIT chosen(option);
    });
}

QPushButton *FileOptionsSheet::button(Option option) const
{
    for (QPushButton *button : m_buttons) {
        // Linear search on the stored property; it falls through to nullptr when the option was
        // never added, such as download for a directory.
        if (button->property("option").value<Option>() == option)
            return button;
    }
    return nullptr;
}

void FileOptionsSheet::refreshIcons()
{
    const ThemeColors colors = ThemeColors::of(*this);
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Only Delete gets the error colour and weight 600; every other option uses the heading
        // colour and weight 500.
        const bool danger = m_glyphs.at(i).first == Option::remove;
        const QColor color = danger ? colors.error : colors.heading;
        m_buttons.at(i)->setIcon(Icons::icon(m_glyphs.at(i).second, color));
        m_buttons.at(i)->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; "
                           "padding: 10px 12px; color: %1; font-weight: %2; }"
                           "QPushButton:hover { background: %3; }")
                .arg(color.name(),
                     danger ? QStringLiteral("600") : QStringLiteral("500"),
                     colors.surfaceAlt.name()));
    }
}

void FileOptionsSheet::changeEvent(QEvent *event)
{
    // The base class handles the event first; only a theme change leads to new icons.
    OverlayDialog::changeEvent(event);
    if (isThemeChange(event))
        refreshIcons();
}

} // namespace corvane::ui
