/*
 * Puts the home router's pages and one SessionTab per open session into a stacked deck: home at
 * deck index 0 and the tab at position i of m_tabs at index i + 1, mirrored by a tab bar, or by a
 * switcher menu when the window is narrow. newTab builds tabs whose panes come from makePane;
 * addTab registers a tab and wires its signals; removeTab and closeAllTabs take tabs away. Key
 * bindings become window actions that runCommand dispatches. syncStrip rebuilds the strip,
 * switcher and bar buttons from m_tabs and the deck, so most changes end by calling it. Closing
 * waits on an optional m_closeCheck coroutine and rechecks its objects afterwards.
 */
#include "ui/workspace/workspace.h"

#include "core/app/dialogs.h"
#include "core/app/route_names.h"
#include "ui/app/router.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/workspace/broadcast_relay.h"
#include "ui/workspace/keyboard_sheet.h"
#include "ui/workspace/session_tab.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Links a session route to its display name and icon; the route is held by reference to the shared
// route constant and compared by value.
struct Tool
{
    const QString &route;
    const char *name;
    MaterialIcon icon;
};

const Tool tools[] = {
    {core::routes::terminal, "Terminal", MaterialIcon::terminal},
    {core::routes::fileManager, "File Manager", MaterialIcon::folder},
    {core::routes::monitoring, "Monitoring", MaterialIcon::monitorHeart},
    {core::routes::database, "Database", MaterialIcon::storage},
};

// Null for any route outside the table. restore drops such routes, and titleOf shows the raw route
// name instead.
const Tool *toolOf(const QString &route)
{
    for (const Tool &tool : tools) {
        if (tool.route == route)
            return &tool;
    }
    return nullptr;
}

// The glyph is stored on the button so that restyle can redraw the icon in new theme colors.
QToolButton *barButton(MaterialIcon icon, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("workspaceButton"));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setProperty("glyph", QVariant::fromValue(static_cast<uint>(icon)));
    return button;
}

} // namespace

// syncStrip reads the bar, the tab bar and the deck, so buildBar and the deck must both exist
// before the calls at the end.
Workspace::Workspace(Router &home,
                     QWidget &homePages,
                     SessionPane::Sources paneSources,
                     Servers servers,
                     QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_homePages(homePages)
    , m_paneSources(paneSources)
    , m_servers(std::move(servers))
{
    setObjectName(QStringLiteral("workspace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = buildBar();
    column->addWidget(m_bar);
    m_deck = new QStackedWidget(this);
    m_deck->setObjectName(QStringLiteral("deck"));
    // The home pages are the deck's first widget, matching the tab bar's fixed "Home" entry at
    // index 0.
    m_deck->addWidget(&homePages);
    column->addWidget(m_deck, 1);
    addActions();
    // Pages of the home router that open a session get a new workspace tab.
    m_home.setTabOpener(
        [this](const QString &route, const QVariant &argument) { openTab(route, argument); });
    // Signing out or locking up ends every session.
    connect(&m_home, &Router::routeChanged, this, [this](const QString &route) {
        if (route == core::routes::login || route == core::routes::splash)
            closeAllTabs();
    });
    syncStrip();
    restyle();
}

Workspace::~Workspace()
{
    // The sessions end while the window they draw in is still whole.
    closeAllTabs();
}

QWidget *Workspace::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("workspaceBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, Spacing::xs, Spacing::s, 0);
    row->setSpacing(Spacing::xs);

    m_tabBar = new QTabBar(bar);
    m_tabBar->setObjectName(QStringLiteral("sessionTabs"));
    m_tabBar->setAccessibleName(QStringLiteral("Sessions"));
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setElideMode(Qt::ElideRight);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->addTab(QStringLiteral("Home"));
    // Home has no close buttons, so it can never be closed from the strip.
    m_tabBar->setTabButton(0, QTabBar::RightSide, nullptr);
    m_tabBar->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // Ignores indexes past the last session and clicks on the tab already shown.
        if (index >= 0 && index <= m_tabs.size() && m_deck->currentIndex() != index) {
            m_deck->setCurrentIndex(index);
            syncStrip();
        }
    });
    row->addWidget(m_tabBar, 1);

    m_switcher = new QToolButton(bar);
    m_switcher->setObjectName(QStringLiteral("sessionSwitcher"));
    // The menu is refilled by fillSwitcher each time it is about to show, so it never lists stale
    // tabs.
    m_switcher->setPopupMode(QToolButton::InstantPopup);
    m_switcher->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_switcher->setMenu(new QMenu(m_switcher));
    m_switcher->menu()->setAccessibleName(QStringLiteral("Open sessions"));
    connect(m_switcher->menu(), &QMenu::aboutToShow, this, &Workspace::fillSwitcher);
    row->addWidget(m_switcher, 1);

    m_splitRight = barButton(MaterialIcon::verticalSplit, QStringLiteral("Split right"), bar);
    m_splitDown = barButton(MaterialIcon::horizontalSplit, QStringLiteral("Split down"), bar);
    m_broadcast
        = barButton(MaterialIcon::settingsInputAntenna, QStringLiteral("Broadcast input"), bar);
    m_broadcast->setCheckable(true);
    m_keys = barButton(MaterialIcon::keyboard, QStringLiteral("Keyboard shortcuts"), bar);
    connect(m_splitRight, &QToolButton::clicked, this, [this] { chooseAndSplit(Qt::Horizontal); });
    connect(m_splitDown, &QToolButton::clicked, this, [this] { chooseAndSplit(Qt::Vertical); });
    // Only acts when the state differs. setBroadcasting leads back to syncStrip, which sets the
    // button with its signals blocked, so the toggle cannot loop.
    connect(m_broadcast, &QToolButton::toggled, this, [this](bool on) {
        if (SessionTab *tab = currentTab(); tab && tab->isBroadcasting() != on)
            tab->setBroadcasting(on);
    });
    connect(m_keys, &QToolButton::clicked, this, &Workspace::showKeys);
    for (QToolButton *button : {m_splitRight, m_splitDown, m_broadcast, m_keys})
        row->addWidget(button);
    return bar;
}

// Each action and each m_actions entry keep the address of a binding inside the list bindings()
// returns, so that list must outlive the workspace.
void Workspace::addActions()
{
    for (const WorkspaceKeys::Binding &binding : WorkspaceKeys::bindings()) {
        auto *action = new QAction(binding.description, this);
        action->setShortcuts(binding.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, &binding] { runCommand(binding); });
        QWidget::addAction(action);
        m_actions.append({&binding, action});
    }
}

// The tab number tells apart the goToTab bindings, which share one command; the result is null
// when nothing matches.
QAction *Workspace::action(WorkspaceKeys::Command command, int tab) const
{
    for (const auto &[binding, action] : m_actions) {
        if (binding->command == command && binding->tab == tab)
            return action;
    }
    return nullptr;
}

void Workspace::runCommand(const WorkspaceKeys::Binding &binding)
{
    using C = WorkspaceKeys::Command;
    SessionTab *tab = currentTab();
    switch (binding.command) {
    case C::newTerminalTab: {
        // The new terminal goes to the server of the current pane, or to the selected server when
        // no tab or pane is current; with no server id, nothing opens.
        QString serverId
            = tab && tab->currentPane() ? tab->currentPane()->serverId() : m_servers.selected();
        if (!serverId.isEmpty())
            openTab(core::routes::terminal, serverId);
        break;
    }
    case C::closeTab:
        if (tab)
            closeTab(tab);
        break;
    case C::nextTab:
        nextTab();
        break;
    case C::previousTab:
        previousTab();
        break;
    case C::home:
        showHome();
        break;
    case C::goToTab:
        goToTab(binding.tab);
        break;
    case C::splitRight:
        split(Qt::Horizontal);
        break;
    case C::splitDown:
        split(Qt::Vertical);
        break;
    case C::focusLeft:
    case C::focusRight:
    case C::focusUp:
    case C::focusDown:
        if (tab) {
            const Qt::ArrowType direction = binding.command == C::focusLeft    ? Qt::LeftArrow
                                            : binding.command == C::focusRight ? Qt::RightArrow
                                            : binding.command == C::focusUp    ? Qt::UpArrow
                                                                               : Qt::DownArrow;
            tab->moveFocus(direction);
        }
        break;
    case C::toggleBroadcast:
        toggleBroadcast();
        break;
    case C::showKeys:
        showKeys();
        break;
    }
}

// With a terminal route, argument "s1" and a nameOf that gives "web-1", the result is "web-1 —
// Terminal". When nameOf is missing or returns nothing, the id is shown, and an unknown route
// shows its own name.
QString Workspace::titleOf(const QString &route, const QVariant &argument) const
{
    const Tool *tool = toolOf(route);
    const QString serverId = SessionPane::serverIdOf(route, argument);
    QString server = m_servers.nameOf ? m_servers.nameOf(serverId) : QString();
    if (server.isEmpty())
        server = serverId;
    return QStringLiteral("%1 — %2").arg(server, tool ? QString::fromLatin1(tool->name) : route);
}

// Recomputes every pane's title from its route and argument, then redraws the strip with the new
// titles.
void Workspace::retitle()
{
    for (SessionTab *tab : m_tabs) {
        for (SessionPane *pane : tab->panes())
            pane->setTitle(titleOf(pane->route(), pane->argument()));
    }
    syncStrip();
}

// The pane's own router also opens new tabs through openTab, so a session page can start another
// session in a tab of its own.
SessionPane *Workspace::makePane(QWidget *parent, const QString &route, const QVariant &argument)
{
    auto *pane = new SessionPane(m_paneSources, parent);
    pane->setTitle(titleOf(route, argument));
    pane->router().setTabOpener(
        [this](const QString &next, const QVariant &nextArgument) { openTab(next, nextArgument); });
    pane->open(route, argument);
    return pane;
}

// Each tab gets a BroadcastRelay built on the pane sources' dialogs; the relay is not kept by the
// workspace.
SessionTab *Workspace::newTab()
{
    auto *tab = new SessionTab(
        [this](QWidget *parent, const QString &route, const QVariant &argument) {
            return makePane(parent, route, argument);
        },
        m_deck);
    new BroadcastRelay(*tab, m_paneSources.dialogs);
    return tab;
}

// The order matters: in the deck before its first page, then registered so its signals are wired,
// then shown, which focuses its pane.
SessionTab *Workspace::openTab(const QString &route, const QVariant &argument)
{
    SessionTab *tab = newTab();
    // In the deck before its first page is built: the page's stack waits for the window's frames.
    m_deck->addWidget(tab);
    tab->open(route, argument);
    addTab(tab);
    showTab(tab);
    return tab;
}

// Every tab signal that changes what the strip shows ends in syncStrip. emptied removes the tab
// directly, while a pane's close request goes through closePane and the close check.
void Workspace::addTab(SessionTab *tab)
{
    m_tabs.append(tab);
    connect(tab, &SessionTab::emptied, this, [this, tab] { removeTab(tab); });
    connect(tab, &SessionTab::paneCloseRequested, this, [this, tab](SessionPane *pane) {
        closePane(tab, pane);
    });
    connect(tab, &SessionTab::panesChanged, this, [this] {
        syncStrip();
        Q_EMIT tabsChanged();
    });
    connect(tab, &SessionTab::currentPaneChanged, this, &Workspace::syncStrip);
    connect(tab, &SessionTab::broadcastingChanged, this, &Workspace::syncStrip);
    syncStrip();
    Q_EMIT tabsChanged();
}

// The close check gets all of the tab's panes and may suspend. The QPointer reveals whether the
// tab was deleted while it waited.
QCoro::Task<bool> Workspace::closeTab(SessionTab *tab)
{
    QPointer<SessionTab> guard(tab);
    if (!guard || !m_tabs.contains(tab))
        co_return false;
    if (m_closeCheck) {
        auto asking = m_closeCheck(tab->panes());
        const bool close = co_await asking;
        if (!close || !guard)
            co_return false;
    }
    removeTab(guard);
    co_return true;
}

// Both the tab and the pane are guarded, since either may go while the close check is waiting for
// an answer.
QCoro::Task<bool> Workspace::closePane(SessionTab *tab, SessionPane *pane)
{
    QPointer<SessionTab> guard(tab);
    QPointer<SessionPane> paneGuard(pane);
    if (!guard || !m_tabs.contains(tab) || !tab->panes().contains(pane))
        co_return false;
    if (m_closeCheck) {
        auto asking = m_closeCheck({pane});
        const bool close = co_await asking;
        if (!close || !guard || !paneGuard)
            co_return false;
    }
    guard->closePane(paneGuard);
    co_return true;
}

// Worked example: with tabs [A, B, C] and B current at index 1, A is shown next. Closing A at
// index 0 uses max(0, -1) = 0, which is now B.
void Workspace::removeTab(SessionTab *tab)
{
    const int index = m_tabs.indexOf(tab);
    if (index < 0)
        return;
    const bool wasCurrent = currentTab() == tab;
    m_tabs.removeAt(index);
    m_deck->removeWidget(tab);
    tab->hide();
    // The delete is deferred, so a close button or pane slot that led here can still return into a
    // live tab.
    tab->deleteLater();
    // The tab to the left takes its place, or home when none is left.
    if (wasCurrent) {
        if (m_tabs.isEmpty())
            showHome();
        else
            showTab(m_tabs.at(std::max(0, index - 1)));
    }
    syncStrip();
    Q_EMIT tabsChanged();
}

// m_tabs is cleared first, so removeTab and syncStrip see no tabs while the widgets are deleted.
void Workspace::closeAllTabs()
{
    m_tabs.clear();
    // Tabs closed a moment ago and still waiting to be deleted go too: their sessions must end
    // while the window is whole.
    for (auto *tab : m_deck->findChildren<SessionTab *>(QString(), Qt::FindDirectChildrenOnly)) {
        m_deck->removeWidget(tab);
        delete tab;
    }
    m_deck->setCurrentWidget(&m_homePages);
    syncStrip();
    Q_EMIT tabsChanged();
}

void Workspace::showHome()
{
    m_deck->setCurrentWidget(&m_homePages);
    syncStrip();
    if (QWidget *page = m_home.currentPage())
        page->setFocus(Qt::OtherFocusReason);
}

void Workspace::showTab(SessionTab *tab)
{
    if (!m_tabs.contains(tab))
        return;
    m_deck->setCurrentWidget(tab);
    syncStrip();
    tab->focusPane(tab->currentPane());
}

// The deck index doubles as the tab position. With two tabs the count is 3, and from deck index 2
// the next index is 0, so after the last tab comes home.
void Workspace::nextTab()
{
    const int count = int(m_tabs.size()) + 1;
    const int next = (m_deck->currentIndex() + 1) % count;
    next == 0 ? showHome() : showTab(m_tabs.at(next - 1));
}

void Workspace::previousTab()
{
    const int count = int(m_tabs.size()) + 1;
    // Adding count keeps the modulo off negative numbers: from home (0) with count 3, (0 + 2) % 3
    // = 2, which is the last tab.
    const int previous = (m_deck->currentIndex() + count - 1) % count;
    previous == 0 ? showHome() : showTab(m_tabs.at(previous - 1));
}

// Tab numbers start at 1 and exclude home; a number past the last tab does nothing.
void Workspace::goToTab(int number)
{
    if (number >= 1 && number <= m_tabs.size())
        showTab(m_tabs.at(number - 1));
}

// An empty serverId splits onto the current pane's own server.
void Workspace::split(Qt::Orientation orientation, const QString &serverId)
{
    SessionTab *tab = currentTab();
    SessionPane *pane = tab ? tab->currentPane() : nullptr;
    // Only terminals split: the other sessions fill their tab.
    if (!pane || pane->route() != core::routes::terminal)
        return;
    tab->split(
        orientation, core::routes::terminal, serverId.isEmpty() ? pane->serverId() : serverId);
}

// stable_partition moves the pane's own server to the front and keeps the others in order: [a, b,
// c] with own server b becomes [b, a, c]. With one server or none there is nothing to choose, so
// the split happens at once.
QCoro::Task<void> Workspace::chooseAndSplit(Qt::Orientation orientation)
{
    QPointer<Workspace> self(this);
    SessionTab *tab = currentTab();
    SessionPane *pane = tab ? tab->currentPane() : nullptr;
    if (!pane || pane->route() != core::routes::terminal)
        co_return;
    // The pane's own server comes first: choosing at once keeps it.
    QList<QPair<QString, QString>> servers;
    if (m_servers.all)
        servers = m_servers.all();
    const QString own = pane->serverId();
    std::stable_partition(
        servers.begin(), servers.end(), [&own](const auto &server) { return server.first == own; });
    QStringList names;
    for (const auto &server : servers)
        names << server.second;
    if (names.size() <= 1) {
        split(orientation);
        co_return;
    }
    auto choosing
        = m_paneSources.dialogs.choose(orientation == Qt::Horizontal ? QStringLiteral("Split right")
                                                                     : QStringLiteral("Split down"),
                                       names);
    const std::optional<int> chosen = co_await choosing;
    // The workspace may be gone while the choice was open, and a cancelled or out-of-range answer
    // splits nothing.
    if (!self || !chosen || *chosen < 0 || *chosen >= servers.size())
        co_return;
    if (currentTab() == tab)
        split(orientation, servers.at(*chosen).first);
}

// Toggling from the keyboard acts only when the current pane is a terminal, the same case in which
// the bar button is shown.
void Workspace::toggleBroadcast()
{
    SessionTab *tab = currentTab();
    if (tab && tab->currentPane() && tab->currentPane()->route() == core::routes::terminal)
        tab->setBroadcasting(!tab->isBroadcasting());
}

// The sheet sits over the whole window and deletes itself when it closes.
void Workspace::showKeys()
{
    auto *sheet = new KeyboardSheet(*window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->present();
}

SessionTab *Workspace::currentTab() const
{
    return qobject_cast<SessionTab *>(m_deck->currentWidget());
}

bool Workspace::isNarrow() const
{
    return width() < narrowBelow;
}

// The current pane's router while a session tab is showing, otherwise the home router.
core::Navigator &Workspace::activeNavigator() const
{
    if (SessionTab *tab = currentTab(); tab && tab->currentPane())
        return tab->currentPane()->router();
    return m_home;
}

// Per tab, the panes' routes and arguments in panes() order, plus the layout tree whose indexes
// point into that same list, which restore passes to build.
QVariantList Workspace::sessionLayout() const
{
    QVariantList layout;
    for (SessionTab *tab : m_tabs) {
        QVariantList panes;
        for (SessionPane *pane : tab->panes()) {
            panes << QVariantMap{{QStringLiteral("route"), pane->route()},
                                 {QStringLiteral("argument"), pane->argument()}};
        }
        layout << QVariantMap{{QStringLiteral("panes"), panes},
                              {QStringLiteral("tree"), tab->layoutTree()}};
    }
    return layout;
}

// Restored tabs are appended to any that are already open, and the first tab in m_tabs is shown at
// the end.
void Workspace::restore(const QVariantList &layout)
{
    for (const QVariant &entry : layout) {
        const QVariantMap tabEntry = entry.toMap();
        QList<QPair<QString, QVariant>> panes;
        for (const QVariant &pane : tabEntry.value(QStringLiteral("panes")).toList()) {
            const QVariantMap map = pane.toMap();
            const QString route = map.value(QStringLiteral("route")).toString();
            if (toolOf(route))
                panes.append({route, map.value(QStringLiteral("argument"))});
        }
        if (panes.isEmpty())
            continue;
        SessionTab *tab = newTab();
        m_deck->addWidget(tab);
        tab->build(tabEntry.value(QStringLiteral("tree")).toMap(), panes);
        // A tab that built no pane is removed from the deck and deleted before it is ever
        // registered.
        if (tab->panes().isEmpty()) {
            m_deck->removeWidget(tab);
            delete tab;
            continue;
        }
        addTab(tab);
    }
    if (!m_tabs.isEmpty())
        showTab(m_tabs.first());
}

void Workspace::syncStrip()
{
    const bool sessions = !m_tabs.isEmpty();
    // The bar only shows while at least one session is open.
    m_bar->setVisible(sessions);
    m_narrow = isNarrow();
    m_tabBar->setVisible(!m_narrow);
    m_switcher->setVisible(m_narrow);

    // Blocks currentChanged, so removing tabs and setting the index here cannot run the tab bar
    // handler back into the deck.
    const QSignalBlocker quiet(m_tabBar);
    // Surplus entries are trimmed from the end; the rest are reused by position and rewritten
    // below, so a close button stays with its place in the strip.
    while (m_tabBar->count() > m_tabs.size() + 1)
        m_tabBar->removeTab(m_tabBar->count() - 1);
    const ThemeColors colors = ThemeColors::of(*this);
    m_tabBar->setTabIcon(0, Icons::icon(MaterialIcon::home, colors.body));
    for (int i = 0; i < m_tabs.size(); ++i) {
        SessionTab *tab = m_tabs.at(i);
        SessionPane *pane = tab->currentPane();
        QString title = pane ? pane->title() : QString();
        // A tab holding three panes reads, for example, "web-1 — Terminal (3 panes)".
        if (tab->panes().size() > 1)
            title += QStringLiteral(" (%1 panes)").arg(tab->panes().size());
        const Tool *tool = pane ? toolOf(pane->route()) : nullptr;
        const int index = i + 1;
        if (index >= m_tabBar->count())
            m_tabBar->addTab(QString());
        // A broadcasting tab says so in its name, for the eye and for assistive technology.
        const QString shown
            = tab->isBroadcasting() ? QStringLiteral("%1 · Broadcast").arg(title) : title;
        m_tabBar->setTabText(index, shown);
        m_tabBar->setTabToolTip(index, shown);
        m_tabBar->setTabIcon(index,
                             Icons::icon(tool ? tool->icon : MaterialIcon::terminal,
                                         tab->isBroadcasting() ? colors.warning : colors.body));
        m_tabBar->setAccessibleTabName(index, shown);
        closeButton(index)->setAccessibleName(QStringLiteral("Close %1").arg(title));
    }
    // The tab bar follows the deck, never the other way round.
    m_tabBar->setCurrentIndex(m_deck->currentIndex());

    SessionTab *current = currentTab();
    const QString currentTitle = m_tabBar->tabText(m_deck->currentIndex());
    m_switcher->setText(currentTitle);
    m_switcher->setAccessibleName(QStringLiteral("Sessions: %1").arg(currentTitle));
    m_switcher->setIcon(m_tabBar->tabIcon(m_deck->currentIndex()));

    // On home the current tab is null, so the split and broadcast buttons are hidden.
    const bool terminal = current && current->currentPane()
                          && current->currentPane()->route() == core::routes::terminal;
    for (QToolButton *button : {m_splitRight, m_splitDown, m_broadcast})
        button->setVisible(terminal);
    // Blocked so that setting the check cannot fire the toggled handler and change the tab's
    // broadcasting state.
    const QSignalBlocker quietBroadcast(m_broadcast);
    m_broadcast->setChecked(current && current->isBroadcasting());
}

// Creates the close button the first time a position needs one and reuses it afterwards.
QToolButton *Workspace::closeButton(int index)
{
    if (auto *button = qobject_cast<QToolButton *>(m_tabBar->tabButton(index, QTabBar::RightSide)))
        return button;
    auto *button = new QToolButton(m_tabBar);
    button->setObjectName(QStringLiteral("closeTab"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setIcon(Icons::icon(MaterialIcon::close, ThemeColors::of(*this).muted));
    button->setToolTip(QStringLiteral("Close tab"));
    // The button stays with its place in the strip while tabs come and go: the tab it closes
    // is looked up when it is pressed.
    connect(button, &QToolButton::clicked, this, [this, button] {
        for (int i = 1; i < m_tabBar->count(); ++i) {
            // Entries past the last session are ignored, since they have no tab to close.
            if (m_tabBar->tabButton(i, QTabBar::RightSide) == button && i <= m_tabs.size()) {
                closeTab(m_tabs.at(i - 1));
                return;
            }
        }
    });
    m_tabBar->setTabButton(index, QTabBar::RightSide, button);
    return button;
}

// Rebuilt each time from the tab bar's current texts and icons, with a check mark on the tab that
// is showing.
void Workspace::fillSwitcher()
{
    QMenu *menu = m_switcher->menu();
    menu->clear();
    QAction *home = menu->addAction(m_tabBar->tabIcon(0), QStringLiteral("Home"));
    connect(home, &QAction::triggered, this, &Workspace::showHome);
    for (SessionTab *tab : m_tabs) {
        const int index = int(m_tabs.indexOf(tab)) + 1;
        QAction *entry = menu->addAction(m_tabBar->tabIcon(index), m_tabBar->tabText(index));
        entry->setCheckable(true);
        entry->setChecked(currentTab() == tab);
        connect(entry, &QAction::triggered, this, [this, tab] { showTab(tab); });
    }
}

void Workspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the narrowBelow width changes anything, so other resizes skip the full sync.
    if (m_narrow != isNarrow()) {
        m_narrow = isNarrow();
        syncStrip();
    }
}

void Workspace::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (isThemeChange(event))
        restyle();
}

// The broadcast button always uses the warning color, the same color a broadcasting tab's icon
// takes in syncStrip.
void Workspace::restyle()
{
    const ThemeColors colors = ThemeColors::of(*this);
    for (int i = 1; i < m_tabBar->count(); ++i)
        closeButton(i)->setIcon(Icons::icon(MaterialIcon::close, colors.muted));
    for (QToolButton *button : {m_splitRight, m_splitDown, m_broadcast, m_keys}) {
        const auto glyph = static_cast<MaterialIcon>(button->property("glyph").toUInt());
        button->setIcon(Icons::icon(glyph, button == m_broadcast ? colors.warning : colors.body));
    }
    const QString sheet
        = QStringLiteral("#workspaceBar { background: %1; border-bottom: 1px solid %2; }"
                         "#sessionTabs::tab { padding: 6px 10px; color: %3; }"
                         "#sessionTabs::tab:selected { color: %4; border-bottom: 2px solid %5; }")
              .arg(colors.surface.name(),
                   colors.border.name(),
                   colors.muted.name(),
                   colors.heading.name(),
                   colors.primary.name());
    // Setting the same sheet again would announce another style change.
    if (m_bar->styleSheet() != sheet)
        m_bar->setStyleSheet(sheet);
    // The tab icons are drawn in theme colors too, so the strip has to be rebuilt after a theme
    // change.
    syncStrip();
}

} // namespace corvane::ui
