#pragma once

#include "core/records/server_model.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace corvane::ui {

class NavItem;

// The narrow layout's bottom sheet for one server: who it is, six quick actions and "Close".
// It covers its host with a scrim; a tap on the scrim, Escape or "Close" dismiss it. Every
// action closes the sheet before it is reported.
class ServerOptionsSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerOptionsSheet)

public:
    enum class Action { terminal, files, database, metrics, edit, remove };

    ServerOptionsSheet(core::ServerModel server, QWidget &host);

    const core::ServerModel &server() const { return m_server; }
    NavItem *actionItem(Action action) const;
    QPushButton *closeButton() const { return m_close; }
    QWidget *panel() const { return m_panel; }

    // Shows the sheet over the whole host.
    void open();
    // Hides the sheet and deletes it later.
    void dismiss();

Q_SIGNALS:
    void actionChosen(corvane::ui::ServerOptionsSheet::Action action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildIdentity();
    QWidget *buildActions();
    void placePanel();

    core::ServerModel m_server;
    QWidget *m_panel;
    QList<NavItem *> m_actions;
    QPushButton *m_close = nullptr;
};

} // namespace corvane::ui
