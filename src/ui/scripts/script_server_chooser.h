#pragma once

#include "core/records/server_model.h"
#include "ui/files/overlay_dialog.h"

#include <QList>

class QPushButton;

namespace corvane::ui {

class PressableCard;

// "Select Server": every stored server with its user, host and port. A tap on one closes the
// dialog and reports it; Cancel closes it with nothing.
class ScriptServerChooser final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptServerChooser)

public:
    static constexpr int cardWidth = 420;
    static constexpr int maxListHeight = 400;

    ScriptServerChooser(QWidget &host, const QList<core::ServerModel> &servers);

    QList<PressableCard *> entries() const { return m_entries; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void chosen(const QString &serverId);

private:
    PressableCard *buildEntry(const core::ServerModel &server, QWidget *parent);

    QList<PressableCard *> m_entries;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
