#pragma once

#include "ui/widgets/overlay_dialog.h"

namespace corvane::ui {

class SettingsTile;

// "Backup & Restore": the three ways a backup could go, and "Close". None of them does
// anything yet; they say what is planned.
class BackupDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupDialog)

public:
    explicit BackupDialog(QWidget &host);

    QList<SettingsTile *> tiles() const { return m_tiles; }

private:
    QList<SettingsTile *> m_tiles;
};

} // namespace corvane::ui
