#pragma once

#include "ui/workspace/session_pane.h"
#include "ui/workspace/workspace_keys.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace corvane::core {
class Navigator;
}

namespace corvane::ui {

class Router;
class SessionTab;

// The window's workspace: home (the server list and the dashboard, with the pages pushed over
// them) and a tab for every open session. Sessions stay alive while another tab or home is
// shown; closing a tab ends them. Narrow windows show a switcher listing the sessions in place
// of the tab strip. Every command is a window action with a shortcut of WorkspaceKeys.
class Workspace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Workspace)

public:
    // What the workspace needs to know about the stored servers.
    struct Servers
    {
        std::function<QString(const QString &serverId)> nameOf;
        // Every server as id and name, in the order the list shows them.
        std::function<QList<QPair<QString, QString>>()> all;
        // The server selected on the home screen, or an empty id.
        std::function<QString()> selected;
    };
    // Asks before panes whose shells still run a program are closed; true closes them.
    using CloseCheck = std::function<QCoro::Task<bool>(QList<SessionPane *> panes)>;

    Workspace(Router &home,
              QWidget &homePages,
              SessionPane::Sources paneSources,
              Servers servers,
              QWidget *parent = nullptr);
    ~Workspace() override;

    static constexpr int narrowBelow = 600;

    void setCloseCheck(CloseCheck check) { m_closeCheck = std::move(check); }

    // Opens the session in a new tab and shows it.
    SessionTab *openTab(const QString &route, const QVariant &argument);
    // Closes the tab, asking first through the close check; returns whether it closed.
    QCoro::Task<bool> closeTab(SessionTab *tab);
    // Closes one pane of the tab the same way (its own back button asks for this).
    QCoro::Task<bool> closePane(SessionTab *tab, SessionPane *pane);
    // Closes every tab at once, without asking.
    void closeAllTabs();
    void showHome();
    void showTab(SessionTab *tab);
    void nextTab();
    void previousTab();
    // 1 is the first session tab.
    void goToTab(int number);
    // Splits the current terminal tab's current pane on the server chosen, by default its own.
    void split(Qt::Orientation orientation, const QString &serverId = {});
    void toggleBroadcast();
    void showKeys();

    QList<SessionTab *> tabs() const { return m_tabs; }
    // The shown tab; null while home shows.
    SessionTab *currentTab() const;
    bool isNarrow() const;
    // The stack that back steps apply to: the current pane's or home's.
    core::Navigator &activeNavigator() const;
    QTabBar *tabBar() const { return m_tabBar; }
    QToolButton *switcher() const { return m_switcher; }
    QAction *action(WorkspaceKeys::Command command, int tab = 0) const;
    // Names every pane again, after the servers' names became known or changed.
    void retitle();
    // "web-1 — Terminal".
    QString titleOf(const QString &route, const QVariant &argument) const;

    // The tabs and their panes' layout, for opening them again after a restart.
    QVariantList sessionLayout() const;
    void restore(const QVariantList &layout);

Q_SIGNALS:
    void tabsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildBar();
    void addActions();
    void runCommand(const WorkspaceKeys::Binding &binding);
    SessionPane *makePane(QWidget *parent, const QString &route, const QVariant &argument);
    SessionTab *newTab();
    void addTab(SessionTab *tab);
    void removeTab(SessionTab *tab);
    void syncStrip();
    void fillSwitcher();
    QToolButton *closeButton(int index);
    void restyle();
    QCoro::Task<void> chooseAndSplit(Qt::Orientation orientation);
    QCoro::Task<void> closeAndForget(SessionTab *tab);

    Router &m_home;
    QWidget &m_homePages;
    SessionPane::Sources m_paneSources;
    Servers m_servers;
    CloseCheck m_closeCheck;
    QWidget *m_bar = nullptr;
    QTabBar *m_tabBar = nullptr;
    QToolButton *m_switcher = nullptr;
    QToolButton *m_splitRight = nullptr;
    QToolButton *m_splitDown = nullptr;
    QToolButton *m_broadcast = nullptr;
    QToolButton *m_keys = nullptr;
    QStackedWidget *m_deck = nullptr;
    QList<SessionTab *> m_tabs;
    bool m_narrow = false;
    QList<QPair<const WorkspaceKeys::Binding *, QAction *>> m_actions;
};

} // namespace corvane::ui
