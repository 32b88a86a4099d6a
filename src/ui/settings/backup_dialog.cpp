/*
 * Builds a centred overlay dialog, 440 wide and titled Backup & Restore, with three SettingsTile
 * rows for cloud backup, local backup and restore, then a Close button pushed to the right. The
 * tiles are kept in m_tiles in the order shown. Close rejects the dialog and is its default
 * button.
 */
#include "ui/settings/backup_dialog.h"

#include "ui/settings/settings_tile.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

BackupDialog::BackupDialog(QWidget &host)
    : OverlayDialog(host, Placement::centered)
{
    setObjectName(QStringLiteral("backupDialog"));
    setCardWidth(440);
    auto *title = new DialogTitle(QStringLiteral("Backup & Restore"), panel());
    panelLayout()->addWidget(title);

    // The glyph, title and subtitle of each tile, fed to SettingsTile in order.
    const struct
    {
        MaterialIcon glyph;
        const char *title;
        const char *subtitle;
    } choices[] = {
        {MaterialIcon::cloud, "Backup to Cloud", "Save data to Google Drive/iCloud"},
        {MaterialIcon::sdStorage, "Backup Locally", "Save backup file to device"},
        {MaterialIcon::restartAlt, "Restore from Backup", "Restore your data from backup"},
    };
    for (const auto &choice : choices) {
        auto *tile = new SettingsTile(choice.glyph,
                                      QString::fromUtf8(choice.title),
                                      QString::fromUtf8(choice.subtitle),
                                      SettingsTile::Tone::plain,
                                      panel());
        // Kept in display order, cloud backup first.
        m_tiles << tile;
        panelLayout()->addWidget(tile);
    }

    auto *close = new QPushButton(QStringLiteral("Close"), panel());
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    // A little space separates the tiles from the button row, whose stretch pushes Close to the
    // right.
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    setFocusWidget(close);
}

} // namespace corvane::ui
