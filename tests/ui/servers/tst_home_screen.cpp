// The home screen offscreen, driven like a user: the wide and narrow layouts and their
// breakpoints, search, selection and the dashboard, the feature routes, the options sheet, the
// card menu, and deleting with the confirmation.
#include "core/app/route_names.h"
#include "server_screens_fixture.h"
#include "ui/app/confirm_dialog.h"
#include "ui/servers/elided_label.h"
#include "ui/servers/feature_card.h"
#include "ui/servers/feature_grid.h"
#include "ui/servers/floating_button.h"
#include "ui/servers/glyph_button.h"
#include "ui/servers/home_narrow_view.h"
#include "ui/servers/home_screen.h"
#include "ui/servers/home_sidebar.h"
#include "ui/servers/nav_item.h"
#include "ui/servers/page_nav.h"
#include "ui/servers/search_field.h"
#include "ui/servers/server_card.h"
#include "ui/servers/server_dashboard.h"
#include "ui/servers/server_list.h"
#include "ui/servers/server_options_sheet.h"
#include "ui/servers/status_pill.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using ui::HomeScreen;
using Action = ui::ServerOptionsSheet::Action;

Q_DECLARE_METATYPE(Action)

namespace {

struct Home : ServerScreensFixture
{
    // Four servers, in list order.
    void addServers()
    {
        addStored(QStringLiteral("1"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"), 22,
                  QStringLiteral("deploy"));
        addStored(QStringLiteral("2"), QStringLiteral("Database"), QStringLiteral("db.example.com"),
                  2222, QStringLiteral("root"));
        addStored(QStringLiteral("3"), QStringLiteral("Web-02"), QStringLiteral("10.0.1.9"));
        addStored(QStringLiteral("4"), QStringLiteral("cache"), QStringLiteral("webcache.local"));
    }

    // Builds a new HomeScreen on the fixture's controller and navigator, replacing any earlier
    // one. The width picks the layout. It waits until the window is exposed so that later geometry
    // and visibility checks see a laid-out widget. A failure only warns, so the next check fails
    // instead. Every helper below that reads screen needs this call first.
    HomeScreen &open(int width, int height = 900)
    {
        screen = std::make_unique<HomeScreen>(*controller, navigator);
        screen->resize(width, height);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qWarning("The home screen was not shown");
        return *screen;
    }

    ui::ServerList *list() const
    {
        // Each layout has its own ServerList, so the list is taken from whichever view the current
        // width makes active. After a resize across the breakpoint this follows the new layout.
        return screen->isWide() ? screen->sidebar()->list() : screen->narrowView()->list();
    }

    QStringList shownNames() const
    {
        QStringList names;
        // Reads the full label text, not the elided text, in card order. The result can be
        // compared with plain name lists such as {"web-01", "Database", "Web-02", "cache"}.
        for (ui::ServerCard *card : list()->cards())
            names << card->nameLabel()->text();
        return names;
    }

    ui::ServerCard *card(const QString &name) const
    {
        for (ui::ServerCard *card : list()->cards()) {
            // Matches the server's name exactly and case-sensitively, so "web-01" and "Web-02"
            // stay distinct. With no match it warns and returns nullptr.
            if (card->server().name == name)
                return card;
        }
        qWarning("No card for %s", qPrintable(name));
        return nullptr;
    }

    // Opens the card's menu and picks the entry.
    void chooseFromMenu(const QString &name, const char *entry) const
    {
        // The card's more button opens a popup menu. openPopup() is polled until it returns one,
        // and the NavItem that child() finds under entry (for example "editItem" or "deleteItem")
        // is then clicked. If no popup appears within qWaitFor's default timeout, it warns and
        // clicks nothing.
        QTest::mouseClick(card(name)->moreButton(), Qt::LeftButton);
        QWidget *popup = nullptr;
        if (!QTest::qWaitFor([&] { return (popup = openPopup()) != nullptr; })) {
            qWarning("The card menu did not open");
            return;
        }
        QTest::mouseClick(child<ui::NavItem>(*popup, entry), Qt::LeftButton);
    }

    ui::ServerOptionsSheet *openSheet(const QString &name) const
    {
        // A plain tap on the card. The sheet pointer is read right after the click with no
        // waiting, so the tests only rely on it in the narrow layout, where the tap opens the
        // sheet.
        QTest::mouseClick(card(name), Qt::LeftButton);
        return screen->optionsSheet();
    }

    ui::ConfirmDialog *deleteDialog() const
    {
        ui::ConfirmDialog *found = nullptr;
        // The dialog is looked up by object name among the screen's descendants and polled until
        // it is both present and visible. On timeout nullptr is returned, so callers QVERIFY the
        // result.
        const bool shown = QTest::qWaitFor([&] {
            found = screen->findChild<ui::ConfirmDialog *>(QStringLiteral("deleteServerDialog"));
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    QStringList storedNames() const
    {
        QStringList names;
        // Reads storage directly, past the controller and the UI, so deletes can be checked where
        // they persist. Each entry must carry a "name" key that holds a string.
        for (const auto &entry : storage->getAllServers())
            names << QString::fromStdString(entry.at("name").get<std::string>());
        return names;
    }

    // The screen is owned by the fixture and destroyed with it at the end of each test function.
    std::unique_ptr<HomeScreen> screen;
};

} // namespace

// Each private slot is a Qt Test function. A slot ending in _data supplies the rows its partner
// fetches with QFETCH, and init and cleanup run around every row.
class TestHomeScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void layoutAndColumnsFollowTheWindowWidth_data();
    void layoutAndColumnsFollowTheWindowWidth();
    void dashboardGridAlone_data();
    void dashboardGridAlone();
    void resizingSwitchesLayoutsAndKeepsTheState();
    void searchIgnoresCase_data();
    void searchIgnoresCase();
    void emptyListsInviteToAddAServer();
    void tappedCardIsSelectedAndShownOnTheDashboard();
    void featureCardsOpenTheirRoutes_data();
    void featureCardsOpenTheirRoutes();
    void optionsSheetActions_data();
    void optionsSheetActions();
    void cardMenuEditOpensTheForm_data();
    void cardMenuEditOpensTheForm();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deletingTheSelectedServerSelectsTheFirst();
    void addButtonsAndPages();
    void longNameIsCutWithAnEllipsis();
    void openScreenFollowsAThemeSwitch();

private:
    // One ThemeApplier serves the whole run. It is created once in initTestCase and shared by
    // cleanup and the theme test.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestHomeScreen::cleanup()
{
    // Runs after every test function and every data row. Resetting to light keeps the dark switch
    // in openScreenFollowsAThemeSwitch from leaking into later tests.
    m_theme->apply(core::ThemeController::ThemeMode::light);
}

void TestHomeScreen::initTestCase()
{
    // The applier needs the QApplication that QTEST_MAIN creates for a widget test, reached
    // through the core application instance.
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestHomeScreen::layoutAndColumnsFollowTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("columns");

    // The rows sit on both sides of each breakpoint. At 900 the layout is narrow and at 901 it is
    // wide, and at 1200 the grid has three columns while at 1201 it has four. Narrow rows carry 0
    // columns because the test returns before the column check.
    QTest::newRow("900: narrow") << 900 << false << 0;
    QTest::newRow("901: wide, 3 columns") << 901 << true << 3;
    QTest::newRow("1200: 3 columns") << 1200 << true << 3;
    QTest::newRow("1201: 4 columns") << 1201 << true << 4;
    QTest::newRow("400: narrow") << 400 << false << 0;
}

void TestHomeScreen::layoutAndColumnsFollowTheWindowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, columns);

    Home home;
    home.addServers();
    HomeScreen &screen = home.open(width);
    QCOMPARE(screen.isWide(), wide);
    QCOMPARE(screen.sidebar()->isVisible(), wide);
    QCOMPARE(screen.narrowView()->isVisible(), !wide);
    // In the narrow layout there is no dashboard to measure. Only the bottom navigation and the
    // floating add button are expected.
    if (!wide) {
        QVERIFY(screen.narrowView()->nav()->isVisible());
        QVERIFY(screen.narrowView()->addButton()->isVisible());
        return;
    }
    // The sidebar keeps its fixed width whatever the window width, and the dashboard gets the
    // rest.
    QCOMPARE(screen.sidebar()->width(), ui::HomeSidebar::fixedWidth);
    QVERIFY(screen.dashboard()->isVisible());
    QCOMPARE(screen.dashboard()->columns(), columns);
}

void TestHomeScreen::dashboardGridAlone_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    // Here the dashboard is measured on its own, with no sidebar. At 900 it still lays out two
    // columns, and 1200 and 1201 give the same three-to-four step as in the home screen.
    QTest::newRow("900") << 900 << 2;
    QTest::newRow("1200") << 1200 << 3;
    QTest::newRow("1201") << 1201 << 4;
}

void TestHomeScreen::dashboardGridAlone()
{
    QFETCH(int, width);
    QFETCH(int, columns);

    RecordingNavigator navigator;
    ui::ServerDashboard dashboard(navigator);
    dashboard.resize(width, 1600);
    dashboard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
    QCOMPARE(dashboard.columns(), columns);

    // Cells 20 pixels apart, each 1.1 times as wide as tall, all rows shown without scrolling.
    const QList<ui::FeatureCard *> cards = dashboard.featureCards();
    // The dashboard always holds the four feature cards: Terminal, File Manager, Database and
    // Monitoring.
    QCOMPARE(cards.size(), 4);
    const QRect first = cards.at(0)->geometry();
    const QRect second = cards.at(1)->geometry();
    // QRect::right() is left + width - 1, so the extra -1 counts only the blank pixels between the
    // cards. For example, a first card spanning 0..199 and a second starting at 220 give 220 - 199
    // - 1 = 20.
    QCOMPARE(second.left() - first.right() - 1, ui::FeatureGrid::gap);
    QCOMPARE(second.top(), first.top());
    // Allows one pixel for rounding when the width is derived from the height times cellAspect.
    QVERIFY(qAbs(first.width() - qRound(first.height() * ui::FeatureGrid::cellAspect)) <= 1);
    const QRect last = cards.last()->geometry();
    // The last card has index 3, so its row is 3 / columns. With 2 or 3 columns that is row 1,
    // whose top is one cell height plus one gap. With 4 columns it is row 0, at top 0 with the
    // first card. This assumes the first row starts at the grid's top.
    QCOMPARE(last.top(), (3 / columns) * (first.height() + ui::FeatureGrid::gap));
    // bottom() + 1 is the exclusive bottom edge, so the grid must be tall enough to show the last
    // row without scrolling.
    QVERIFY(dashboard.grid()->height() >= last.bottom() + 1);
}

void TestHomeScreen::resizingSwitchesLayoutsAndKeepsTheState()
{
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1201);
    QCOMPARE(screen.dashboard()->columns(), 4);
    // Typing into the wide sidebar sets the query, and clicking Profile sets the page. Both must
    // survive the switch to the narrow view and back.
    QTest::keyClicks(screen.sidebar()->search(), QStringLiteral("web"));
    QTest::mouseClick(screen.sidebar()->nav()->item(ui::PageNav::profile), Qt::LeftButton);

    screen.resize(900, 900);
    // The layout switch follows the resize only once its events are processed, so QTRY polls.
    QTRY_VERIFY(!screen.isWide());
    QCOMPARE(screen.page(), int(ui::PageNav::profile));
    QCOMPARE(screen.narrowView()->nav()->current(), int(ui::PageNav::profile));
    QCOMPARE(screen.narrowView()->search()->text(), QStringLiteral("web"));

    screen.resize(901, 900);
    QTRY_VERIFY(screen.isWide());
    QCOMPARE(screen.query(), QStringLiteral("web"));
    // Profile is still the current page here, so the Dashboard page is chosen before its columns
    // are checked. At 901 it has three columns, and at 1300 it has four.
    QTest::mouseClick(screen.sidebar()->nav()->item(ui::PageNav::dashboard), Qt::LeftButton);
    QTRY_COMPARE(screen.dashboard()->columns(), 3);
    screen.resize(1300, 900);
    QTRY_COMPARE(screen.dashboard()->columns(), 4);
}

void TestHomeScreen::searchIgnoresCase_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");

    // "WEB" keeps the original list order: two names match regardless of case, and cache matches
    // by its host.
    const QStringList webs{QStringLiteral("web-01"), QStringLiteral("Web-02"),
                           QStringLiteral("cache")};
    QTest::newRow("capitals, wide") << true << "WEB" << webs;
    QTest::newRow("capitals, narrow") << false << "WEB" << webs;
    QTest::newRow("by host") << true << "10.0.0" << QStringList{QStringLiteral("web-01")};
    QTest::newRow("mixed case host") << false << "DB.Example"
                                     << QStringList{QStringLiteral("Database")};
    QTest::newRow("nothing matches") << true << "zzz" << QStringList();
}

void TestHomeScreen::searchIgnoresCase()
{
    QFETCH(bool, wide);
    QFETCH(QString, query);
    QFETCH(QStringList, names);

    Home home;
    home.addServers();
    // Width 1280 gives the wide layout and 600 gives the narrow one. The field used for typing
    // belongs to that layout.
    HomeScreen &screen = home.open(wide ? 1280 : 600);
    ui::SearchField *field = wide ? screen.sidebar()->search() : screen.narrowView()->search();
    QCOMPARE(field->placeholderText(), QStringLiteral("Search servers..."));
    // The clear action stays hidden while the field is empty and appears once text is typed.
    QVERIFY(!field->clearAction()->isVisible());
    QTest::keyClicks(field, query);

    QCOMPARE(screen.query(), query);
    QCOMPARE(home.shownNames(), names);
    // The badge counts what the search finds; the narrow header counts every server.
    QCOMPARE(screen.sidebar()->countBadge()->text(), QString::number(names.size()));
    QCOMPARE(screen.narrowView()->countLine()->text(), QStringLiteral("4 server(s) configured"));
    // An empty result is shown differently in each layout: the wide sidebar changes its empty
    // text, and the narrow view switches to its noMatch state.
    if (names.isEmpty()) {
        if (wide)
            QCOMPARE(screen.sidebar()->emptyText(), QStringLiteral("No servers found"));
        else
            QCOMPARE(screen.narrowView()->listState(), ui::HomeNarrowView::ListState::noMatch);
    }

    // The clear button empties the field and the query.
    QVERIFY(field->clearAction()->isVisible());
    // The clear action is drawn as a tool button inside the field. That button is found through
    // its default action so it can be clicked like a user would click it.
    QToolButton *clear = nullptr;
    for (QToolButton *button : field->findChildren<QToolButton *>()) {
        if (button->defaultAction() == field->clearAction())
            clear = button;
    }
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(field->text().isEmpty());
    QVERIFY(screen.query().isEmpty());
    QCOMPARE(home.shownNames().size(), 4);
    QCOMPARE(screen.sidebar()->countBadge()->text(), QStringLiteral("4"));
}

void TestHomeScreen::emptyListsInviteToAddAServer()
{
    Home home;
    // No servers are added, so both layouts start empty.
    HomeScreen &screen = home.open(1280);
    QCOMPARE(screen.sidebar()->emptyText(), QStringLiteral("No servers yet"));
    QCOMPARE(screen.sidebar()->countBadge()->text(), QStringLiteral("0"));
    ui::EmptyState *wide = screen.wideEmptyState();
    QVERIFY(wide->isVisible());
    QCOMPARE(wide->title(), QStringLiteral("No Servers Configured"));
    QCOMPARE(wide->message(), QStringLiteral("Get started by adding your first server"));
    QCOMPARE(wide->actionButton()->text(), QStringLiteral("Add Server"));
    QTest::mouseClick(wide->actionButton(), Qt::LeftButton);
    // The recording navigator stores each navigation as a step. The addServer route with no
    // argument opens the form for a new server, while an id argument edits that server, as in the
    // Edit rows further down.
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QVERIFY(!home.navigator.steps.last().argument.isValid());

    // The narrow empty state has its own message, which points to the floating + button, and the
    // count line reads zero.
    screen.resize(500, 900);
    QTRY_VERIFY(!screen.isWide());
    ui::EmptyState *narrow = screen.narrowView()->emptyState();
    QVERIFY(narrow->isVisible());
    QCOMPARE(narrow->message(), QStringLiteral("Tap the + button to add your first server"));
    QCOMPARE(screen.narrowView()->countLine()->text(), QStringLiteral("0 server(s) configured"));
    QTest::mouseClick(narrow->actionButton(), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.size(), 2);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
}

void TestHomeScreen::tappedCardIsSelectedAndShownOnTheDashboard()
{
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    // With nothing selected, the first server is.
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("1")));
    QTRY_VERIFY(home.card(QStringLiteral("web-01"))->isSelected());

    QTest::mouseClick(home.card(QStringLiteral("Database")), Qt::LeftButton);
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));
    // Every card is checked: only the tapped one is selected, shows its check mark and is raised
    // to elevation 4, while the rest stay at 1.
    for (ui::ServerCard *card : home.list()->cards()) {
        const bool selected = card->server().id == QStringLiteral("2");
        QCOMPARE(card->isSelected(), selected);
        QCOMPARE(card->checkMark()->isVisible(), selected);
        QCOMPARE(card->elevation(), selected ? 4 : 1);
    }
    ui::ServerDashboard *dashboard = screen.dashboard();
    QCOMPARE(child<QLabel>(*dashboard, "dashboardName")->text(), QStringLiteral("Database"));
    // The address line reads host:port • user, here db.example.com, 2222 and root.
    QCOMPARE(child<QLabel>(*dashboard, "dashboardAddress")->text(),
             QStringLiteral("db.example.com:2222 • root"));
    QCOMPARE(child<ui::StatusPill>(*dashboard, "connectedBadge")->text(),
             QStringLiteral("Connected"));
    QStringList features;
    for (ui::FeatureCard *card : dashboard->featureCards())
        features << card->title() + u'/' + card->description();
    // This order gives the indexes 0 to 3 that featureCardsOpenTheirRoutes clicks.
    QCOMPARE(features, (QStringList{QStringLiteral("Terminal/Run commands"),
                                    QStringLiteral("File Manager/Manage files"),
                                    QStringLiteral("Database/View data"),
                                    QStringLiteral("Monitoring/View metrics")}));
}

void TestHomeScreen::featureCardsOpenTheirRoutes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");

    // Every feature receives the selected server's id "2", except Database, which receives a map
    // of the host and that id.
    const QVariant id(QStringLiteral("2"));
    QTest::newRow("Terminal") << 0 << core::routes::terminal << id;
    QTest::newRow("File Manager") << 1 << core::routes::fileManager << id;
    QTest::newRow("Database") << 2 << core::routes::database
                              << QVariant(QVariantMap{{QStringLiteral("host"),
                                                       QStringLiteral("db.example.com")},
                                                      {QStringLiteral("serverId"), id}});
    QTest::newRow("Monitoring") << 3 << core::routes::monitoring << id;
}

void TestHomeScreen::featureCardsOpenTheirRoutes()
{
    QFETCH(int, index);
    QFETCH(QString, route);
    QFETCH(QVariant, argument);

    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    // Tapping Database first makes id "2" the selected server, so the feature cards act on it.
    QTest::mouseClick(home.card(QStringLiteral("Database")), Qt::LeftButton);
    QTest::mouseClick(screen.dashboard()->featureCards().at(index), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, route);
    QCOMPARE(home.navigator.steps.last().argument, argument);
}

void TestHomeScreen::optionsSheetActions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");

    const QVariant id(QStringLiteral("2"));
    QTest::newRow("Terminal") << Action::terminal << core::routes::terminal << id;
    QTest::newRow("Files") << Action::files << core::routes::fileManager << id;
    QTest::newRow("Database") << Action::database << core::routes::database
                              << QVariant(QVariantMap{{QStringLiteral("host"),
                                                       QStringLiteral("db.example.com")},
                                                      {QStringLiteral("serverId"), id}});
    QTest::newRow("Metrics") << Action::metrics << core::routes::monitoring << id;
    // Edit reuses the addServer route with the id. Delete has no route and an invalid argument,
    // which sends the test down the confirmation path instead.
    QTest::newRow("Edit") << Action::edit << core::routes::addServer << id;
    QTest::newRow("Delete") << Action::remove << QString() << QVariant();
}

void TestHomeScreen::optionsSheetActions()
{
    QFETCH(Action, action);
    QFETCH(QString, route);
    QFETCH(QVariant, argument);

    Home home;
    home.addServers();
    // At 480 the layout is narrow, where tapping a card opens the options sheet rather than
    // selecting it.
    HomeScreen &screen = home.open(480);
    // Narrow cards are never shown selected.
    for (ui::ServerCard *card : home.list()->cards())
        QVERIFY(!card->isSelected());

    ui::ServerOptionsSheet *sheet = home.openSheet(QStringLiteral("Database"));
    QVERIFY(sheet && sheet->isVisible());
    // The sheet covers the whole screen.
    QCOMPARE(sheet->geometry(), screen.rect());
    QCOMPARE(child<ui::ElidedLabel>(*sheet, "sheetServerName")->text(), QStringLiteral("Database"));
    QCOMPARE(child<ui::ElidedLabel>(*sheet, "sheetServerAddress")->text(),
             QStringLiteral("db.example.com:2222"));
    QCOMPARE(child<ui::StatusPill>(*sheet, "onlineBadge")->text(), QStringLiteral("Online"));
    QCOMPARE(child<QLabel>(*sheet, "quickActionsHeading")->text(), QStringLiteral("Quick Actions"));
    QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Close"));
    // Two columns of three.
    const QRect first = sheet->actionItem(Action::terminal)->geometry();
    QCOMPARE(sheet->actionItem(Action::files)->geometry().top(), first.top());
    QVERIFY(sheet->actionItem(Action::database)->geometry().top() > first.bottom());

    QTest::mouseClick(sheet->actionItem(action), Qt::LeftButton);
    // The sheet hides as soon as an action is picked, before the action's own effect is checked.
    QVERIFY(!sheet->isVisible());
    // An empty route marks the Delete row. The confirmation appears, is rejected, and nothing is
    // navigated.
    if (route.isEmpty()) {
        ui::ConfirmDialog *dialog = home.deleteDialog();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(home.navigator.steps.isEmpty());
        return;
    }
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, route);
    QCOMPARE(home.navigator.steps.last().argument, argument);

    // "Close" only closes.
    sheet = home.openSheet(QStringLiteral("web-01"));
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(home.navigator.steps.size(), 1);
}

void TestHomeScreen::cardMenuEditOpensTheForm_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("narrow") << 480;
}

void TestHomeScreen::cardMenuEditOpensTheForm()
{
    QFETCH(int, width);

    Home home;
    home.addServers();
    home.open(width);
    // Web-02 has id "3", so Edit should open the form with that id in either layout.
    home.chooseFromMenu(QStringLiteral("Web-02"), "editItem");
    // Choosing an entry closes the popup. QTRY waits for it to go away.
    QTRY_VERIFY(!openPopup());
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QCOMPARE(home.navigator.steps.last().argument, QVariant(QStringLiteral("3")));
    // The menu is not a tap on the card.
    QVERIFY(!home.screen->optionsSheet());
}

void TestHomeScreen::deleteAsksFirst_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fromSheet");
    QTest::addColumn<bool>("confirm");

    // The rows cover the card menu in both layouts and the options sheet in the narrow one, each
    // with Cancel and Delete.
    QTest::newRow("card menu, cancel") << 1280 << false << false;
    QTest::newRow("card menu, delete") << 1280 << false << true;
    QTest::newRow("narrow card menu, delete") << 480 << false << true;
    QTest::newRow("options sheet, cancel") << 480 << true << false;
    QTest::newRow("options sheet, delete") << 480 << true << true;
}

void TestHomeScreen::deleteAsksFirst()
{
    QFETCH(int, width);
    QFETCH(bool, fromSheet);
    QFETCH(bool, confirm);

    Home home;
    home.addServers();
    home.open(width);
    if (fromSheet) {
        ui::ServerOptionsSheet *sheet = home.openSheet(QStringLiteral("Database"));
        QTest::mouseClick(sheet->actionItem(Action::remove), Qt::LeftButton);
    } else {
        home.chooseFromMenu(QStringLiteral("Database"), "deleteItem");
    }
    ui::ConfirmDialog *dialog = home.deleteDialog();
    QVERIFY(dialog);
    QCOMPARE(child<QLabel>(*dialog, "dialogTitle")->text(), QStringLiteral("Delete Server"));
    QCOMPARE(child<QLabel>(*dialog, "dialogMessage")->text(),
             QStringLiteral("Are you sure you want to delete \"Database\"? This action cannot be "
                            "undone."));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Delete"));
    // The confirm button carries the dynamic property kind set to "danger", unlike the cancel
    // button.
    QCOMPARE(dialog->confirmButton()->property("kind").toString(), QStringLiteral("danger"));

    // This is the list order of addServers, used for both the UI list and storage.
    const QStringList all{QStringLiteral("web-01"), QStringLiteral("Database"),
                          QStringLiteral("Web-02"), QStringLiteral("cache")};
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isVisible());
    if (!confirm) {
        // After a cancel there is nothing to poll for, so a short fixed wait gives any late
        // deletion a chance to show before the checks that nothing changed.
        QTest::qWait(50);
        QCOMPARE(home.shownNames(), all);
        QCOMPARE(home.storedNames(), all);
        QVERIFY(home.toaster.toasts.isEmpty());
        return;
    }
    // A confirmed delete reports one recorded toast. Then the server is gone from both the list
    // and storage, and the others keep their order.
    QTRY_COMPARE(home.toaster.last(), QStringLiteral("Success|Server deleted successfully"));
    QStringList rest = all;
    rest.removeOne(QStringLiteral("Database"));
    QCOMPARE(home.shownNames(), rest);
    QCOMPARE(home.storedNames(), rest);
}

void TestHomeScreen::deletingTheSelectedServerSelectsTheFirst()
{
    Home home;
    home.addStored(QStringLiteral("1"), QStringLiteral("alpha"), QStringLiteral("a.local"));
    home.addStored(QStringLiteral("2"), QStringLiteral("beta"), QStringLiteral("b.local"));
    HomeScreen &screen = home.open(1280);
    // Selecting beta, id "2", first makes the deletion remove the selected server.
    QTest::mouseClick(home.card(QStringLiteral("beta")), Qt::LeftButton);
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));

    // beta is deleted first, so alpha, id "1", takes over the selection. Deleting alpha then
    // empties the list, and the loop stops before the selection checks.
    for (const char *name : {"beta", "alpha"}) {
        home.chooseFromMenu(QString::fromLatin1(name), "deleteItem");
        ui::ConfirmDialog *dialog = home.deleteDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!home.shownNames().contains(QString::fromLatin1(name)));
        if (home.controller->servers().isEmpty())
            break;
        // The deleted server was selected: the first remaining one is now.
        QTRY_COMPARE(home.controller->selectedServerId(),
                     std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(child<QLabel>(*screen.dashboard(), "dashboardName")->text(),
                 QStringLiteral("alpha"));
        QVERIFY(home.card(QStringLiteral("alpha"))->isSelected());
    }
    // With no servers left, the wide empty state replaces the dashboard and the sidebar shows its
    // empty text.
    QTRY_VERIFY(screen.wideEmptyState()->isVisible());
    QVERIFY(!screen.dashboard()->isVisible());
    QCOMPARE(screen.sidebar()->emptyText(), QStringLiteral("No servers yet"));
}

void TestHomeScreen::addButtonsAndPages()
{
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    QCOMPARE(screen.sidebar()->addButton()->text(), QStringLiteral("Add New Server"));
    // The sidebar's add button, like the other add buttons, navigates to addServer with no
    // argument.
    QTest::mouseClick(screen.sidebar()->addButton(), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QVERIFY(!home.navigator.steps.last().argument.isValid());

    // Settings leads on to its route; Profile says who is signed in.
    auto *main = child<QWidget>(screen, "wideMain");
    QTest::mouseClick(screen.sidebar()->nav()->item(ui::PageNav::settings), Qt::LeftButton);
    // The Settings page is an empty state whose action button leads on to the settings route.
    auto *settings = child<ui::EmptyState>(*main, "settingsPage");
    QTRY_VERIFY(settings->isVisible());
    QTest::mouseClick(settings->actionButton(), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.last().route, core::routes::settings);
    QTest::mouseClick(screen.sidebar()->nav()->item(ui::PageNav::profile), Qt::LeftButton);
    auto *profile = child<ui::EmptyState>(*main, "profilePage");
    QTRY_VERIFY(profile->isVisible());
    QCOMPARE(profile->title(), QStringLiteral("Not signed in"));

    // Narrow: the floating button is only on the Dashboard page.
    screen.resize(480, 900);
    QTRY_VERIFY(!screen.isWide());
    ui::HomeNarrowView *narrow = screen.narrowView();
    QVERIFY(!narrow->addButton()->isVisible());
    // Switching to Settings keeps the button hidden, and switching back to Dashboard shows it.
    for (const int page : {int(ui::PageNav::settings), int(ui::PageNav::dashboard)}) {
        QTest::mouseClick(narrow->nav()->item(page), Qt::LeftButton);
        QCOMPARE(screen.page(), page);
        QCOMPARE(narrow->addButton()->isVisible(), page == ui::PageNav::dashboard);
    }
    QTest::mouseClick(narrow->addButton(), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QVERIFY(!home.navigator.steps.last().argument.isValid());
    // Above the navigation bar, clear of the last card.
    QVERIFY(narrow->addButton()->geometry().bottom() < narrow->nav()->geometry().top());
}

void TestHomeScreen::longNameIsCutWithAnEllipsis()
{
    Home home;
    // The name is long enough that the sidebar-width card cannot show it in one line.
    const QString name = QStringLiteral("A production web server with a name far too long to fit");
    home.addStored(QStringLiteral("1"), name, QStringLiteral("10.0.0.4"));
    home.open(1280);
    ui::ElidedLabel *label = home.card(name)->nameLabel();
    // text() keeps the full name, while shownText() is what is drawn. The drawn text is cut short
    // and ends with the horizontal ellipsis U+2026.
    QCOMPARE(label->text(), name);
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QVERIFY(label->shownText().size() < name.size());
    // A height under two font lines means the name is not wrapped onto a second line.
    QVERIFY(label->height() < 2 * label->fontMetrics().height());
    // The card keeps the sidebar's width.
    QVERIFY(home.card(name)->width() <= ui::HomeSidebar::fixedWidth);
}

void TestHomeScreen::openScreenFollowsAThemeSwitch()
{
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    // The theme switches while the screen is already open. cleanup restores light afterwards.
    m_theme->apply(core::ThemeController::ThemeMode::dark);
    const ui::ThemeColors dark = ui::ThemeColors::darkTheme();

    // Painted parts take the new colours: the sidebar, the cards, the feature cards.
    const QImage sidebar = screen.sidebar()->grab().toImage();
    // Rendering the sidebar and sampling one pixel near its top middle shows whether it repainted
    // with the dark surface colour. The card is sampled 12 pixels above its bottom for the
    // alternate surface colour.
    QCOMPARE(sidebar.pixelColor(sidebar.width() / 2, 4), dark.surface);
    ui::ServerCard *card = home.card(QStringLiteral("Database"));
    const QImage cardImage = card->grab().toImage();
    QCOMPARE(cardImage.pixelColor(cardImage.width() / 2, cardImage.height() - 12),
             dark.surfaceAlt);
    // Icons are redrawn in the new theme's colours too.
    const QImage more = card->moreButton()->icon().pixmap(QSize(24, 24)).toImage();
    bool mutedInk = false;
    for (int y = 0; y < more.height() && !mutedInk; ++y) {
        for (int x = 0; x < more.width() && !mutedInk; ++x)
            mutedInk = more.pixelColor(x, y).alpha() == 255
                       && more.pixelColor(x, y).rgb() == dark.muted.rgb();
    }
    QVERIFY(mutedInk);
}

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
