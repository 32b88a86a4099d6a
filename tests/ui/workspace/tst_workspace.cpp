// The workspace's tabs, panes and switcher, offscreen, on routes whose screens are plain
// buttons: what opens where, what the strip and the switcher show, the keyboard and
// accessibility commands, splitting, focus between panes, closing, and the layout kept for a
// restart.
#include "support/accessible_action.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"
#include "ui/terminal/terminal_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_colors.h"
#include "ui/workspace/broadcast_marker.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace corvane;
namespace routes = core::routes;

namespace {

// Every route's screen is a button whose text is the route and its argument, for example "terminal
// 1". Clicking it asks the route's navigator to close the page, and sessionRoutesOpenTabs relies
// on this to close a tab from its first page.
QWidget *pageFor(const ui::RouteContext &context)
{
    auto *page = new QPushButton(context.route + QLatin1Char(' ') + context.argument.toString());
    page->setObjectName(QStringLiteral("page"));
    QObject::connect(page, &QPushButton::clicked, page, [&navigator = context.navigator] {
        navigator.closePage();
    });
    return page;
}

// The layout with the dividers' positions left out: they depend on the window's size.
QVariant withoutSizes(const QVariant &node)
{
    // Recurses through lists and maps and removes the "sizes" key at every map level, leaving all
    // other values as they are. For example, {split: right, sizes: [500, 600], children: [{pane:
    // 0}, {pane: 1}]} becomes {split: right, children: [{pane: 0}, {pane: 1}]}.
    if (node.typeId() == QMetaType::QVariantList) {
        QVariantList items;
        for (const QVariant &item : node.toList())
            items << withoutSizes(item);
        return items;
    }
    if (node.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = node.toMap();
        map.remove(QStringLiteral("sizes"));
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = withoutSizes(*it);
        return map;
    }
    return node;
}

// A terminal screen of a model that records what it would send to its shell.
QWidget *terminalFor(const ui::RouteContext &)
{
    // The model is parented to the view, and every byte it emits as input is appended to a buffer
    // on the heap. The buffer is freed when the view is destroyed. Its address is stored as an
    // integer property, so sentBy can reach it from a pane.
    auto *view = new ui::TerminalView;
    auto *model = new term::TerminalModel(80, 24, 1000, view);
    auto *sent = new QByteArray;
    QObject::connect(model, &term::TerminalModel::input, view, [sent](const QByteArray &bytes) {
        sent->append(bytes);
    });
    QObject::connect(view, &QObject::destroyed, [sent] { delete sent; });
    view->setProperty("sent", QVariant::fromValue(reinterpret_cast<quintptr>(sent)));
    view->setTerminal(model, new term::TerminalViewController(view));
    return view;
}

// Requires a pane whose screen came from terminalFor. Otherwise there is no view, or no "sent"
// property to read.
QByteArray sentBy(ui::SessionPane *pane)
{
    auto *view = pane->findChild<ui::TerminalView *>();
    return *reinterpret_cast<QByteArray *>(view->property("sent").value<quintptr>());
}

// The window with the workspace over routes that show a button naming the route.
struct Desk
{
    // Declared before window, so the registry is destroyed after the window that was built over
    // it.
    core::ServiceRegistry registry;
    std::unique_ptr<ui::MainWindow> window;
    ui::Workspace *workspace = nullptr;

    // width sets the window's width at height 700. dialogs, when given, replaces the window's own
    // dialogs for the workspace. terminals gives the terminal route real terminal views instead of
    // buttons.
    explicit Desk(int width = 1100, core::Dialogs *dialogs = nullptr, bool terminals = false)
    {
        ui::AppRoutes table;
        // Every route first gets a button page; with terminals set, terminal is then switched to
        // terminalFor.
        for (const QString &path : table.paths())
            table.setScreen(path, pageFor);
        if (terminals)
            table.setScreen(routes::terminal, terminalFor);
        // These four routes are marked as sessions, which the tests show opening in workspace tabs
        // instead of on home's stack.
        for (const QString &path :
             {routes::terminal, routes::fileManager, routes::monitoring, routes::database})
            table.setSession(path);
        window = std::make_unique<ui::MainWindow>(registry, std::move(table));
        // The last argument holds three functions: the server name for an id, the list of servers,
        // and home's selected server id. Together they produce titles such as "web-1 — Terminal"
        // and send a new terminal from home to server "2".
        workspace = new ui::Workspace(
            window->router(),
            window->pages(),
            {registry,
             window->router().routes(),
             window->toaster(),
             dialogs ? *dialogs : static_cast<core::Dialogs &>(window->dialogs())},
            {[](const QString &id) {
                 // Only "1" maps to web-1; any other id, "2" included, maps to db-2.
                 return id == QLatin1String("1") ? QStringLiteral("web-1") : QStringLiteral("db-2");
             },
             [] {
                 return QList<QPair<QString, QString>>{
                     {QStringLiteral("1"), QStringLiteral("web-1")},
                     {QStringLiteral("2"), QStringLiteral("db-2")}};
             },
             [] { return QStringLiteral("2"); }});
        window->setBody(workspace);
        window->resize(width, 700);
        window->show();
        // If the window never shows, QVERIFY fails the test and returns from the constructor
        // before start is called.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->start(routes::home);
    }
    // Tabs are closed while the workspace and window still exist, because the window is destroyed
    // only after this body has run.
    ~Desk() { workspace->closeAllTabs(); }

    // Null when the pane's current page is not a button, for example a terminal view.
    QPushButton *pageOf(ui::SessionPane *pane) const
    {
        return qobject_cast<QPushButton *>(pane->router().currentPage());
    }
};

} // namespace

class TestWorkspace final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionRoutesOpenTabs_data();
    void sessionRoutesOpenTabs();
    void tabsSwitchByKeyboardAndAccessibility();
    void closingATabShowsItsNeighbour();
    void splitsNestFocusMovesAndCollapse();
    void broadcastMarkersFollowTheChoice();
    void narrowWindowsSwitchThroughAList();
    void layoutRoundTrips();
    void keysSheetListsEveryCommand();
    void stripFollowsTheTheme();
    void broadcastRelaysToTheReceivers();
};

// Four session routes. For the database route the argument is a map, and its serverId of "2"
// yields the db-2 title.
void TestWorkspace::sessionRoutesOpenTabs_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("title");
    QTest::newRow("terminal") << routes::terminal << QVariant(QStringLiteral("1"))
                              << QStringLiteral("web-1 — Terminal");
    QTest::newRow("files") << routes::fileManager << QVariant(QStringLiteral("2"))
                           << QStringLiteral("db-2 — File Manager");
    QTest::newRow("metrics") << routes::monitoring << QVariant(QStringLiteral("1"))
                             << QStringLiteral("web-1 — Monitoring");
    QTest::newRow("database") << routes::database
                              << QVariant(
                                     QVariantMap{{QStringLiteral("host"), QStringLiteral("h")},
                                                 {QStringLiteral("serverId"), QStringLiteral("2")}})
                              << QStringLiteral("db-2 — Database");
}

void TestWorkspace::sessionRoutesOpenTabs()
{
    QFETCH(QString, route);
    QFETCH(QVariant, argument);
    QFETCH(QString, title);
    Desk desk;
    auto &router = desk.window->router();
    // With only home open, the tab bar is hidden.
    QVERIFY(!desk.workspace->findChild<QWidget *>(QStringLiteral("workspaceBar"))->isVisible());

    router.toNamed(route, argument);
    // Home stays where it was; the session has a tab of its own, shown at once.
    QCOMPARE(router.stack(), QStringList{routes::home});
    QCOMPARE(desk.workspace->tabs().size(), 1);
    ui::SessionPane *pane = desk.workspace->currentTab()->currentPane();
    QCOMPARE(pane->route(), route);
    QCOMPARE(pane->title(), title);
    // Strip index 1, because index 0 is home even when tabs() holds just one session.
    QCOMPARE(desk.workspace->tabBar()->tabText(1), title);
    QCOMPARE(desk.workspace->tabBar()->accessibleTabName(1), title);
    QVERIFY(desk.workspace->findChild<QWidget *>(QStringLiteral("workspaceBar"))->isVisible());
    QVERIFY(desk.pageOf(pane)->isVisible());

    // A page pushed inside the session stays in its tab.
    pane->router().toNamed(routes::settings);
    QCOMPARE(pane->router().stack(), (QStringList{route, routes::settings}));
    QCOMPARE(router.stack(), QStringList{routes::home});
    // A session asked for from inside a session opens a tab too.
    pane->router().toNamed(routes::terminal, QStringLiteral("2"));
    QCOMPARE(desk.workspace->tabs().size(), 2);

    // The session's own back button on its first page closes the tab.
    desk.workspace->showTab(desk.workspace->tabs().first());
    pane->router().back();
    QCOMPARE(pane->router().depth(), 1);
    QTest::mouseClick(desk.pageOf(pane), Qt::LeftButton);
    QCOMPARE(desk.workspace->tabs().size(), 1);
}

void TestWorkspace::tabsSwitchByKeyboardAndAccessibility()
{
    Desk desk;
    auto &router = desk.window->router();
    router.toNamed(routes::terminal, QStringLiteral("1"));
    router.toNamed(routes::fileManager, QStringLiteral("2"));
    const auto tabs = desk.workspace->tabs();
    // The newest tab becomes the current one.
    QCOMPARE(desk.workspace->currentTab(), tabs[1]);

    using C = ui::WorkspaceKeys::Command;
    // goToTab is counted from 1, so 1 selects tabs[0].
    desk.workspace->action(C::goToTab, 1)->trigger();
    QCOMPARE(desk.workspace->currentTab(), tabs[0]);
    desk.workspace->action(C::nextTab)->trigger();
    QCOMPARE(desk.workspace->currentTab(), tabs[1]);
    // Moving past the last tab lands on home, where currentTab is null, and previousTab from home
    // goes back to the last tab.
    desk.workspace->action(C::nextTab)->trigger();
    QVERIFY(!desk.workspace->currentTab()); // home
    desk.workspace->action(C::previousTab)->trigger();
    QCOMPARE(desk.workspace->currentTab(), tabs[1]);
    desk.workspace->action(C::home)->trigger();
    QVERIFY(!desk.workspace->currentTab());
    QVERIFY(desk.window->pages().isVisible());

    // The shortcut itself, typed into the window.
    QTest::keyClick(desk.window.get(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(desk.workspace->currentTab(), tabs[0]);

    // New terminal tab: for the shown session's server, or home's selected one.
    desk.workspace->action(C::newTerminalTab)->trigger();
    QCOMPARE(desk.workspace->tabs().size(), 3);
    QCOMPARE(desk.workspace->currentTab()->currentPane()->argument().toString(),
             QStringLiteral("1"));
    desk.workspace->showHome();
    desk.workspace->action(C::newTerminalTab)->trigger();
    QCOMPARE(desk.workspace->currentTab()->currentPane()->argument().toString(),
             QStringLiteral("2"));

    // The tab strip's tabs as assistive technology sees and presses them.
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(desk.workspace->tabBar());
    QVERIFY(strip);
    QAccessibleInterface *secondTab = nullptr;
    for (int i = 0; i < strip->childCount(); ++i) {
        QAccessibleInterface *child = strip->child(i);
        if (child->text(QAccessible::Name) == QStringLiteral("db-2 — File Manager"))
            secondTab = child;
    }
    QVERIFY(secondTab);
    QVERIFY(secondTab->actionInterface());
    secondTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(desk.workspace->currentTab(), tabs[1]);
}

void TestWorkspace::closingATabShowsItsNeighbour()
{
    Desk desk;
    auto &router = desk.window->router();
    // Opens three tabs for servers 1, 2 and 1, then shows the middle one.
    for (const char *id : {"1", "2", "1"})
        router.toNamed(routes::terminal, QString::fromLatin1(id));
    auto tabs = desk.workspace->tabs();
    desk.workspace->showTab(tabs[1]);

    // The close button on the tab, pressed as assistive technology would.
    QWidget *close = desk.workspace->tabBar()->tabButton(2, QTabBar::RightSide);
    QVERIFY(close);
    QVERIFY(test::accessiblePress(close));
    // QTRY because the tab may close only after further events have been processed.
    QTRY_COMPARE(desk.workspace->tabs().size(), 2);
    // Closing the middle tab shows its left neighbour. Closing that one next shows tabs[2], and
    // closing the last tab returns to home and hides the bar.
    QCOMPARE(desk.workspace->currentTab(), tabs[0]);
    desk.workspace->action(ui::WorkspaceKeys::Command::closeTab)->trigger();
    QTRY_COMPARE(desk.workspace->tabs().size(), 1);
    QCOMPARE(desk.workspace->currentTab(), tabs[2]);
    desk.workspace->action(ui::WorkspaceKeys::Command::closeTab)->trigger();
    QTRY_VERIFY(desk.workspace->tabs().isEmpty());
    QVERIFY(!desk.workspace->currentTab());
    QVERIFY(!desk.workspace->findChild<QWidget *>(QStringLiteral("workspaceBar"))->isVisible());
}

void TestWorkspace::splitsNestFocusMovesAndCollapse()
{
    Desk desk;
    desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
    ui::SessionTab *tab = desk.workspace->currentTab();
    ui::SessionPane *first = tab->currentPane();

    // splitRight makes the new pane current and gives it the same route and server.
    desk.workspace->action(ui::WorkspaceKeys::Command::splitRight)->trigger();
    ui::SessionPane *right = tab->currentPane();
    QVERIFY(right != first);
    QCOMPARE(right->argument().toString(), QStringLiteral("1")); // the same server by default
    desk.workspace->split(Qt::Vertical, QStringLiteral("2"));
    ui::SessionPane *below = tab->currentPane();
    QCOMPARE(below->title(), QStringLiteral("db-2 — Terminal"));
    // panes() lists the panes in the order they were created.
    QCOMPARE(tab->panes(), (QList<ui::SessionPane *>{first, right, below}));
    // Waits for a real geometry, since moving focus by direction depends on where the panes sit.
    QTRY_VERIFY(below->geometry().isValid());
    QApplication::processEvents();

    // [first | [right / below]]
    const QVariantMap tree = tab->layoutTree();
    QCOMPARE(tree.value(QStringLiteral("split")).toString(), QStringLiteral("right"));
    const QVariantList children = tree.value(QStringLiteral("children")).toList();
    QCOMPARE(children.size(), 2);
    QCOMPARE(children[1].toMap().value(QStringLiteral("split")).toString(), QStringLiteral("down"));

    using C = ui::WorkspaceKeys::Command;
    // Up from below reaches right, and left from right reaches first. Left from first has no pane
    // to go to, so moveFocus returns false.
    desk.workspace->action(C::focusUp)->trigger();
    QCOMPARE(tab->currentPane(), right);
    desk.workspace->action(C::focusLeft)->trigger();
    QCOMPARE(tab->currentPane(), first);
    QVERIFY(!tab->moveFocus(Qt::LeftArrow));
    desk.workspace->action(C::focusRight)->trigger();
    // Both right and below lie to the right of first, so either one is accepted.
    QVERIFY(tab->currentPane() == right || tab->currentPane() == below);
    tab->focusPane(right);
    desk.workspace->action(C::focusDown)->trigger();
    QCOMPARE(tab->currentPane(), below);

    // Closing the lower pane folds its splitter away; the last pane takes the tab with it.
    tab->closePane(below);
    QCOMPARE(tab->panes(), (QList<ui::SessionPane *>{first, right}));
    QCOMPARE(tab->layoutTree().value(QStringLiteral("children")).toList().size(), 2);
    QCOMPARE(tab->findChildren<QSplitter *>().size(), 1);
    tab->closePane(first);
    QCOMPARE(tab->panes(), QList<ui::SessionPane *>{right});
    QCOMPARE(tab->layoutTree(), (QVariantMap{{QStringLiteral("pane"), 0}}));
    tab->closePane(right);
    QVERIFY(desk.workspace->tabs().isEmpty());
}

void TestWorkspace::broadcastMarkersFollowTheChoice()
{
    Desk desk;
    desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
    ui::SessionTab *tab = desk.workspace->currentTab();
    ui::SessionPane *first = tab->currentPane();
    desk.workspace->split(Qt::Horizontal);
    ui::SessionPane *second = tab->currentPane();

    auto marker = [](ui::SessionPane *pane) { return pane->findChild<ui::BroadcastMarker *>(); };
    QVERIFY(!marker(first)->isVisible());
    QVERIFY(tab->receivers().isEmpty());

    // Turning broadcast on shows a marker in every pane of the tab, but only the current pane
    // receives at first.
    desk.workspace->toggleBroadcast();
    QVERIFY(marker(first)->isVisible() && marker(second)->isVisible());
    // The pane being typed into receives from the start.
    QCOMPARE(tab->receivers(), QList<ui::SessionPane *>{second});
    QVERIFY(marker(second)->isReceiving());
    // While broadcast is on, the tab's strip text ends with "· Broadcast".
    QVERIFY(desk.workspace->tabBar()->tabText(1).endsWith(QStringLiteral("· Broadcast")));
    QCOMPARE(marker(first)->receiveSwitch()->accessibleName(),
             QStringLiteral("Receive typed input in web-1 — Terminal"));
    // Each accessible toggle adds or removes one pane, and receivers() keeps pane order.
    QVERIFY(test::accessibleToggle(marker(first)->receiveSwitch()));
    QCOMPARE(tab->receivers(), (QList<ui::SessionPane *>{first, second}));
    QVERIFY(test::accessibleToggle(marker(second)->receiveSwitch()));
    QCOMPARE(tab->receivers(), QList<ui::SessionPane *>{first});

    // Off: no marker, nobody receives, and the choice is not kept in the saved layout.
    desk.workspace->action(ui::WorkspaceKeys::Command::toggleBroadcast)->trigger();
    QVERIFY(!tab->isBroadcasting());
    QVERIFY(!marker(first)->isVisible());
    QVERIFY(tab->receivers().isEmpty());
    QVERIFY(!desk.workspace->tabBar()->tabText(1).contains(QStringLiteral("Broadcast")));
    // The search string has no first letter, so it matches both "Broadcast" and "broadcast".
    QVERIFY(
        !QVariant(desk.workspace->sessionLayout()).toString().contains(QStringLiteral("roadcast")));
}

void TestWorkspace::narrowWindowsSwitchThroughAList()
{
    // At width 480 the workspace switches to narrow mode after layout, hence the QTRY.
    Desk desk(480);
    desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
    desk.window->router().toNamed(routes::monitoring, QStringLiteral("2"));
    QTRY_VERIFY(desk.workspace->isNarrow());
    QVERIFY(!desk.workspace->tabBar()->isVisible());
    QToolButton *switcher = desk.workspace->switcher();
    QVERIFY(switcher->isVisible());
    QCOMPARE(switcher->text(), QStringLiteral("db-2 — Monitoring"));
    QCOMPARE(switcher->accessibleName(), QStringLiteral("Sessions: db-2 — Monitoring"));

    // Emitting aboutToShow builds the menu entries: Home first, then each tab in strip order.
    Q_EMIT switcher->menu()->aboutToShow();
    QStringList entries;
    for (QAction *entry : switcher->menu()->actions())
        entries << entry->text();
    QCOMPARE(entries,
             (QStringList{QStringLiteral("Home"),
                          QStringLiteral("web-1 — Terminal"),
                          QStringLiteral("db-2 — Monitoring")}));
    // Entry 1 is the first tab, because entry 0 is Home.
    switcher->menu()->actions().at(1)->trigger();
    QCOMPARE(desk.workspace->currentTab(), desk.workspace->tabs().first());
    QCOMPARE(switcher->text(), QStringLiteral("web-1 — Terminal"));

    // Wide again: the strip is back.
    desk.window->resize(1100, 700);
    QTRY_VERIFY(desk.workspace->tabBar()->isVisible());
    QVERIFY(!switcher->isVisible());
}

void TestWorkspace::layoutRoundTrips()
{
    QVariantList layout;
    {
        Desk desk;
        desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
        // Tab one gets three panes (terminal 1, then 2 to its right, then one below that), and the
        // file manager opens a second tab.
        desk.workspace->split(Qt::Horizontal, QStringLiteral("2"));
        desk.workspace->split(Qt::Vertical);
        desk.window->router().toNamed(routes::fileManager, QStringLiteral("2"));
        layout = desk.workspace->sessionLayout();
    }
    Desk desk;
    desk.workspace->restore(layout);
    QCOMPARE(desk.workspace->tabs().size(), 2);
    QCOMPARE(withoutSizes(desk.workspace->sessionLayout()), withoutSizes(layout));
    QCOMPARE(desk.workspace->currentTab(), desk.workspace->tabs().first());
    // A tab with several panes shows its pane count after the title of its first pane.
    QCOMPARE(desk.workspace->tabBar()->tabText(1), QStringLiteral("web-1 — Terminal (3 panes)"));

    // What a damaged file may hold opens what it can.
    Desk other;
    // Three entries: a tab with an unknown split, a tab whose only pane is settings, which is not
    // a session route, and a bare string. Exactly one tab with one pane comes back.
    other.workspace->restore(
        {QVariantMap{{QStringLiteral("panes"),
                      QVariantList{QVariantMap{{QStringLiteral("route"), routes::terminal},
                                               {QStringLiteral("argument"), QStringLiteral("1")}}}},
                     {QStringLiteral("tree"),
                      QVariantMap{{QStringLiteral("split"), QStringLiteral("sideways")}}}},
         QVariantMap{{QStringLiteral("panes"),
                      QVariantList{QVariantMap{{QStringLiteral("route"), routes::settings}}}}},
         QStringLiteral("nonsense")});
    QCOMPARE(other.workspace->tabs().size(), 1);
    QCOMPARE(other.workspace->tabs().first()->panes().size(), 1);
}

void TestWorkspace::keysSheetListsEveryCommand()
{
    Desk desk;
    desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
    // The sheet is found as a visible dialog under the window, once it appears.
    desk.workspace->action(ui::WorkspaceKeys::Command::showKeys)->trigger();
    QDialog *sheet = nullptr;
    QTRY_VERIFY([&] {
        for (auto *dialog : desk.window->findChildren<QDialog *>())
            sheet = dialog->isVisible() ? dialog : sheet;
        return sheet != nullptr;
    }());
    QStringList names;
    // Each shortcutKeys label carries "command: keys" as its accessible name. Three of them are
    // checked here, the last one covering the whole goToTab range.
    for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("shortcutKeys")))
        names << label->accessibleName();
    QVERIFY(names.contains(QStringLiteral("Split right: Ctrl+Shift+E")));
    QVERIFY(names.contains(QStringLiteral("Broadcast input on or off: Ctrl+Shift+B")));
    QVERIFY(names.contains(QStringLiteral("Go to tab 1 to 9: Ctrl+Alt+1 … 9")));
    sheet->reject();
}

void TestWorkspace::stripFollowsTheTheme()
{
    Desk desk;
    desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
    QWidget *bar = desk.workspace->findChild<QWidget *>(QStringLiteral("workspaceBar"));
    // Dark and then light. Each pass checks both that the bar's style sheet names the theme's
    // surface colour and that the bar is actually painted in it.
    for (const bool dark : {true, false}) {
        const ui::ThemeColors colors = ui::ThemeColors::forMode(dark);
        ui::AppTheme::apply(*qApp, colors);
        QTRY_VERIFY2(bar->styleSheet().contains(colors.surface.name()),
                     qPrintable(bar->styleSheet()));
        // The sample is taken two pixels in from the bar's right edge, at half its height.
        QCOMPARE(bar->grab().toImage().pixelColor(bar->width() - 2, bar->height() / 2),
                 colors.surface);
    }
}

void TestWorkspace::broadcastRelaysToTheReceivers()
{
    // ScriptedDialogs records each question it is asked and answers confirms from confirmAnswers.
    test::ScriptedDialogs dialogs;
    Desk desk(1100, &dialogs, /*terminals=*/true);
    desk.window->router().toNamed(routes::terminal, QStringLiteral("1"));
    ui::SessionTab *tab = desk.workspace->currentTab();
    ui::SessionPane *a = tab->currentPane();
    // a and b are on server 1 and c is on server 2. c is split from b, the current pane after the
    // first split.
    ui::SessionPane *b = tab->split(Qt::Horizontal, routes::terminal, QStringLiteral("1"));
    ui::SessionPane *c = tab->split(Qt::Vertical, routes::terminal, QStringLiteral("2"));
    auto *typing = a->findChild<ui::TerminalView *>();

    tab->focusPane(a);
    // With a focused, a receives from the start; adding c makes two receivers, while b gets
    // nothing.
    tab->setBroadcasting(true);
    tab->setReceivesBroadcast(c, true);
    QTest::keyClicks(typing, QStringLiteral("ls"));
    QTest::keyClick(typing, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(typing, Qt::Key_Up);
    QTest::keyClick(typing, Qt::Key_Tab);
    // Ctrl+C goes out as 0x03, Up as ESC [ A, and Tab as a tab character. Every byte reaches the
    // other receiver as well.
    QCOMPARE(sentBy(a), QByteArray("ls\x03\x1b[A\t"));
    QCOMPARE(sentBy(c), sentBy(a));
    QVERIFY(sentBy(b).isEmpty());

    // A paste of one line goes out at once; of several, only once the question is answered yes.
    QGuiApplication::clipboard()->setText(QStringLiteral("uptime"));
    typing->pasteClipboard();
    QTRY_VERIFY(sentBy(c).endsWith("uptime"));
    QVERIFY(dialogs.asked.isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("rm -rf build\nmake"));
    dialogs.confirmAnswers = {false};
    typing->pasteClipboard();
    // A multi-line paste asks once, with the receiver count, 2 here. Answering no sends nothing.
    QTRY_COMPARE(dialogs.asked, QStringList{QStringLiteral("Paste into 2 panes?")});
    QVERIFY(!sentBy(a).contains("make") && !sentBy(c).contains("make"));
    dialogs.confirmAnswers = {true};
    typing->pasteClipboard();
    // Answering yes sends the paste to every receiver, with each newline turned into a carriage
    // return.
    QTRY_VERIFY(sentBy(c).endsWith("rm -rf build\rmake"));
    QVERIFY(sentBy(a).endsWith("rm -rf build\rmake"));
    QVERIFY(sentBy(b).isEmpty());

    // Typing into a pane that does not receive stays there.
    auto *other = b->findChild<ui::TerminalView *>();
    // b is not a receiver, so its keystrokes are sent only to b's own model.
    QTest::keyClicks(other, QStringLiteral("w"));
    QCOMPARE(sentBy(b), QByteArray("w"));
    QVERIFY(!sentBy(c).endsWith("w"));
}

CORVANE_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
