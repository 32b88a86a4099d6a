#pragma once

#include "core/records/server_model.h"
#include "ui/widgets/overlay_dialog.h"

#include <QList>

class QPushButton;

namespace corvane::ui {

class PressableCard;

// Asks which stored server something runs on: one row per server with its name and address. A
// tap on a row closes the chooser, then reports the server; closing it any other way reports
// nothing.
class ServerChooser final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerChooser)

public:
    static constexpr int maxListHeight = 400;

    struct Look
    {
        QString title;
        // A muted line under the title; none when empty.
        QString hint;
        // A sheet from the bottom with a drag handle, for narrow windows.
        bool sheet = false;
        int cardWidth = 400;
        // The address as user@host:port rather than user@host.
        bool withPort = false;
        // Lines between the rows and a chevron at the end of each.
        bool linkedRows = false;
        // A Cancel button under the list.
        bool cancellable = false;
    };

    ServerChooser(QWidget &host, const QList<core::ServerModel> &servers, const Look &look);

    QList<PressableCard *> entries() const { return m_entries; }
    QString title() const;
    // Null unless the look asked for one.
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void chosen(const QString &serverId);

private:
    PressableCard *buildEntry(const core::ServerModel &server, const Look &look, QWidget *parent);

    QLabel *m_title = nullptr;
    QList<PressableCard *> m_entries;
    QPushButton *m_cancel = nullptr;
};

} // namespace corvane::ui
