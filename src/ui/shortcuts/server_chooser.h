#pragma once

#include "core/records/server_model.h"
#include "ui/files/overlay_dialog.h"

#include <QList>

namespace corvane::ui {

class PressableCard;

// Which server a shortcut runs on: a dialog in the desktop layout, a sheet from the bottom on
// a narrow window. Choosing a server closes the chooser before the choice is reported.
class ServerChooser final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerChooser)

public:
    static constexpr int desktopWidth = 400;
    static constexpr int maxListHeight = 400;

    ServerChooser(QWidget &host,
                  const QString &shortcutName,
                  const QList<core::ServerModel> &servers,
                  bool desktop);

    QList<PressableCard *> entries() const { return m_entries; }
    QString title() const;

Q_SIGNALS:
    void chosen(const QString &serverId);

private:
    PressableCard *buildEntry(const core::ServerModel &server, QWidget *parent);

    QList<PressableCard *> m_entries;
};

} // namespace corvane::ui
