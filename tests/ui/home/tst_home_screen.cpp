// The home screen offscreen, driven like a user: the wide and narrow layouts and their
// breakpoints, the feature grid's columns, search, selection and the dashboard, the pages,
// and a theme switch on the open screen.
#include "home_fixture.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/home/page_nav.h"
#include "ui/servers/feature_card.h"
#include "ui/servers/feature_grid.h"
#include "ui/servers/server_dashboard.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_button.h"
#include "ui/widgets/search_field.h"
#include "ui/widgets/status_pill.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using ui::HomeScreen;
using Home = HomeFixture;

// Each test builds its own HomeFixture, so servers and screens never carry over between tests;
// only the theme applier lives across them.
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
    void addButtonsAndPages();
    void longNameIsCutWithAnEllipsis();
    void openScreenFollowsAThemeSwitch();
    void everyButtonHasAName_data();
    void everyButtonHasAName();
    void entriesNavigateThroughTheirToggleAction_data();
    void entriesNavigateThroughTheirToggleAction();

private:
    // Created once in initTestCase and reset to light after each test, so a dark-theme test cannot
    // leave its palette for the next one.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestHomeScreen::cleanup()
{
    // QtTest calls this after every test function, including failed ones, so each test starts in
    // the light theme.
    m_theme->apply(core::ThemeController::ThemeMode::light);
}

void TestHomeScreen::initTestCase()
{
    // The applier is bound to the running application object, so the test main must have created a
    // QApplication rather than a plain core application.
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestHomeScreen::layoutAndColumnsFollowTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("columns");

    // Rows sit on both sides of each breakpoint: 900 is still narrow and 901 already wide, 1200
    // keeps 3 columns and 1201 gets 4. Narrow rows carry 0 columns, which is never compared
    // because the test returns early.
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
    // In the narrow layout only the bottom navigation and the floating add button are checked; the
    // column count is not.
    if (!wide) {
        QVERIFY(screen.narrowView()->nav()->isVisible());
        QVERIFY(screen.narrowView()->addButton()->isVisible());
        return;
    }
    // The sidebar's width is checked at every wide size, including 901 where the switch happens.
    QCOMPARE(screen.sidebar()->width(), ui::HomeSidebar::fixedWidth);
    QVERIFY(screen.dashboard()->isVisible());
    QCOMPARE(screen.dashboard()->columns(), columns);
}

void TestHomeScreen::dashboardGridAlone_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    // At its own width of 900 the dashboard alone shows 2 columns; 1200 and 1201 bracket the step
    // from 3 to 4.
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
    // A height of 1600 leaves room for every row, so the later no-scrolling check is about the
    // grid's layout, not the window.
    dashboard.resize(width, 1600);
    dashboard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
    QCOMPARE(dashboard.columns(), columns);

    // Cells 20 pixels apart, each 1.1 times as wide as tall, all rows shown without scrolling.
    const QList<ui::FeatureCard *> cards = dashboard.featureCards();
    QCOMPARE(cards.size(), 4);
    const QRect first = cards.at(0)->geometry();
    const QRect second = cards.at(1)->geometry();
    // QRect::right() is left + width − 1, so the free pixels between two cards are second.left −
    // first.right − 1. For example, first.right 199 and second.left 220 give a gap of 20.
    QCOMPARE(second.left() - first.right() - 1, ui::FeatureGrid::gap);
    QCOMPARE(second.top(), first.top());
    // Allows one pixel of rounding: a cell 200 tall must be 219 to 221 wide.
    QVERIFY(qAbs(first.width() - qRound(first.height() * ui::FeatureGrid::cellAspect)) <= 1);
    const QRect last = cards.last()->geometry();
    // The fourth card, index 3, sits in row 3 / columns: row 1 with 2 or 3 columns, row 0 with 4.
    // Each row steps down by a cell height plus the gap from the first card's top, which is 0 in
    // the grid.
    QCOMPARE(last.top(), (3 / columns) * (first.height() + ui::FeatureGrid::gap));
    // bottom() + 1 is the card's exclusive lower edge, so the grid has to reach at least that far.
    QVERIFY(dashboard.grid()->height() >= last.bottom() + 1);
}

void TestHomeScreen::resizingSwitchesLayoutsAndKeepsTheState()
{
    Home home;
    home.addServers();
    // 1201 is the first width with 4 columns, the widest step.
    HomeScreen &screen = home.open(1201);
    QCOMPARE(screen.dashboard()->columns(), 4);
    // Search text and a page other than Dashboard are set in the wide layout, so the resizes below
    // can show that both survive.
    QTest::keyClicks(screen.sidebar()->search(), QStringLiteral("web"));
    QTest::mouseClick(screen.sidebar()->nav()->item(ui::PageNav::profile), Qt::LeftButton);

    screen.resize(900, 900);
    // The layout switch follows processed resize events, so the check polls.
    QTRY_VERIFY(!screen.isWide());
    QCOMPARE(screen.page(), int(ui::PageNav::profile));
    QCOMPARE(screen.narrowView()->nav()->current(), int(ui::PageNav::profile));
    // The narrow view's own search field carries the query typed into the sidebar.
    QCOMPARE(screen.narrowView()->search()->text(), QStringLiteral("web"));

    screen.resize(901, 900);
    QTRY_VERIFY(screen.isWide());
    QCOMPARE(screen.query(), QStringLiteral("web"));
    // Back on the Dashboard page so its columns can be read: 901 gives 3 and 1300 gives 4,
    // matching the breakpoints tested above.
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

    // web-01 and Web-02 match by name in either case, and cache matches only through its host
    // webcache.local; Database at db.example.com contains no "web".
    const QStringList webs{
        QStringLiteral("web-01"), QStringLiteral("Web-02"), QStringLiteral("cache")};
    // The capitals case runs in both layouts, so it is also checked through the narrow view's
    // field.
    QTest::newRow("capitals, wide") << true << "WEB" << webs;
    QTest::newRow("capitals, narrow") << false << "WEB" << webs;
    QTest::newRow("by host") << true << "10.0.0" << QStringList{QStringLiteral("web-01")};
    QTest::newRow("mixed case host")
        << false << "DB.Example" << QStringList{QStringLiteral("Database")};
    QTest::newRow("nothing matches") << true << "zzz" << QStringList();
}

void TestHomeScreen::searchIgnoresCase()
{
    QFETCH(bool, wide);
    QFETCH(QString, query);
    QFETCH(QStringList, names);

    Home home;
    home.addServers();
    // 1280 is wide and 600 narrow, by the breakpoint at 900.
    HomeScreen &screen = home.open(wide ? 1280 : 600);
    ui::SearchField *field = wide ? screen.sidebar()->search() : screen.narrowView()->search();
    QCOMPARE(field->placeholderText(), QStringLiteral("Search servers..."));
    // The clear action is hidden while the field is empty and is checked visible again once text
    // is typed.
    QVERIFY(!field->clearAction()->isVisible());
    QTest::keyClicks(field, query);

    QCOMPARE(screen.query(), query);
    QCOMPARE(home.shownNames(), names);
    // The badge counts what the search finds; the narrow header counts every server.
    QCOMPARE(screen.sidebar()->countBadge()->text(), QString::number(names.size()));
    QCOMPARE(screen.narrowView()->countLine()->text(), QStringLiteral("4 server(s) configured"));
    // Each layout reports no match its own way: the sidebar through its empty text, the narrow
    // view through a list state.
    if (names.isEmpty()) {
        if (wide)
            QCOMPARE(screen.sidebar()->emptyText(), QStringLiteral("No servers found"));
        else
            QCOMPARE(screen.narrowView()->listState(), ui::HomeNarrowView::ListState::noMatch);
    }

    // The clear button empties the field and the query.
    QVERIFY(field->clearAction()->isVisible());
    QToolButton *clear = nullptr;
    // The clear button is found among the field's tool buttons by its default action, so the click
    // below goes where a user would click.
    for (QToolButton *button : field->findChildren<QToolButton *>()) {
        if (button->defaultAction() == field->clearAction())
            clear = button;
    }
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(field->text().isEmpty());
    QVERIFY(screen.query().isEmpty());
    // Clearing brings back all four cards and the badge count of 4.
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
    // Exactly one step, to the add route with no argument; that is what tells adding apart from
    // editing, which passes the server's id.
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QVERIFY(!home.navigator.steps.last().argument.isValid());

    // 500 is narrow; the narrow empty state has its own message and its own action button.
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
    // Polls until the first card is painted with the check mark.
    QTRY_VERIFY(home.drawnSelected(QStringLiteral("web-01")));

    home.tap(QStringLiteral("Database"));
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));
    QTRY_VERIFY(home.drawnSelected(QStringLiteral("Database")));
    // Every card is checked both in pixels and in the list's flag, so exactly one card, Database,
    // shows as selected.
    for (const QString &name : home.shownNames()) {
        const bool selected = name == QStringLiteral("Database");
        QCOMPARE(home.drawnSelected(name), selected);
        QCOMPARE(home.list()->isShownSelected(home.card(name)), selected);
    }
    ui::ServerDashboard *dashboard = screen.dashboard();
    QCOMPARE(child<QLabel>(*dashboard, "dashboardName")->text(), QStringLiteral("Database"));
    QCOMPARE(child<QLabel>(*dashboard, "dashboardAddress")->text(),
             QStringLiteral("db.example.com:2222 • root"));
    QCOMPARE(child<ui::StatusPill>(*dashboard, "connectedBadge")->text(),
             QStringLiteral("Connected"));
    // Each title and description are joined with a slash, so one comparison checks the text and
    // order of all four cards.
    QStringList features;
    for (ui::FeatureCard *card : dashboard->featureCards())
        features << card->title() + u'/' + card->description();
    QCOMPARE(features,
             (QStringList{QStringLiteral("Terminal/Run commands"),
                          QStringLiteral("File Manager/Manage files"),
                          QStringLiteral("Database/View data"),
                          QStringLiteral("Monitoring/View metrics")}));
}

void TestHomeScreen::addButtonsAndPages()
{
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    QCOMPARE(screen.sidebar()->addButton()->text(), QStringLiteral("Add New Server"));
    // Like the empty state's button, the sidebar's add button navigates with no argument.
    QTest::mouseClick(screen.sidebar()->addButton(), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QVERIFY(!home.navigator.steps.last().argument.isValid());

    // Settings leads on to its route; Profile says who is signed in.
    auto *main = child<QWidget>(screen, "wideMain");
    QTest::mouseClick(screen.sidebar()->nav()->item(ui::PageNav::settings), Qt::LeftButton);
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
    // The Profile page is still current from the click above, so the floating button is hidden
    // right after the switch.
    QVERIFY(!narrow->addButton()->isVisible());
    // Settings comes first and Dashboard last, so the loop ends on Dashboard and the button is
    // visible for the click below.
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

void TestHomeScreen::entriesNavigateThroughTheirToggleAction_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    for (const int width : {1280, 480}) {
        // The row name follows the same 900 breakpoint: 1280 gives the sidebar and 480 the bottom
        // bar.
        const char *layout = width > 900 ? "sidebar" : "bottom bar";
        QTest::addRow("%s, Settings", layout) << width << int(ui::PageNav::settings) << "Settings";
        QTest::addRow("%s, Profile", layout) << width << int(ui::PageNav::profile) << "Profile";
    }
}

// As a screen reader or voice control chooses a page: through the entry's own toggle action,
// with no click.
void TestHomeScreen::entriesNavigateThroughTheirToggleAction()
{
    QFETCH(int, width);
    QFETCH(int, page);
    QFETCH(QString, name);
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(width);
    ui::PageNav *nav = screen.isWide() ? screen.sidebar()->nav() : screen.narrowView()->nav();
    // The entry must list the toggle action among its action names before the action is invoked.
    const auto toggle = [&](int entry) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(nav->item(entry));
        QVERIFY(accessible && accessible->actionInterface());
        QVERIFY(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    // The accessible name is what assistive tools announce for the entry.
    QCOMPARE(QAccessible::queryAccessibleInterface(nav->item(page))->text(QAccessible::Name), name);

    const QString shown = page == ui::PageNav::settings ? QStringLiteral("settingsPage")
                                                        : QStringLiteral("profilePage");
    const auto isShown = [&] {
        // Both layouts may hold a page of this name, so any visible one counts as shown.
        const auto pages = screen.findChildren<QWidget *>(shown);
        return std::any_of(
            pages.begin(), pages.end(), [](const QWidget *each) { return each->isVisible(); });
    };
    QVERIFY(!isShown());

    toggle(page);
    QCOMPARE(screen.page(), page);
    QTRY_VERIFY(isShown());
    QCOMPARE(nav->current(), page);
    // Both layouts follow, so a resize keeps the page.
    QCOMPARE(screen.sidebar()->nav()->current(), page);
    QCOMPARE(screen.narrowView()->nav()->current(), page);

    // Toggling Dashboard hides the page again, so the toggle works in both directions.
    toggle(ui::PageNav::dashboard);
    QCOMPARE(screen.page(), int(ui::PageNav::dashboard));
    QTRY_VERIFY(!isShown());
}

void TestHomeScreen::longNameIsCutWithAnEllipsis()
{
    Home home;
    // The name is long enough that it cannot fit on a card line at 1280.
    const QString name = QStringLiteral("A production web server with a name far too long to fit");
    home.addStored(QStringLiteral("1"), name, QStringLiteral("10.0.0.4"));
    home.open(1280);
    ui::ServerList *list = home.list();
    const QModelIndex card = home.card(name);
    const QRect bounds = list->cardBounds(card);
    // true is passed because the only server is selected by default, as the selection test shows,
    // and the selected layout is the one drawn.
    const QRect line = ui::ServerCard::nameRect(bounds, list->font(), true);
    const QFontMetrics metrics(ui::ServerCard::nameFont());
    // The expected text is elided with the card's name font; it must end in U+2026, the ellipsis
    // character, and be shorter than the full name.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, line.width());
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(shown.size() < name.size());
    // The name takes less than two line heights, so it stays on one line instead of wrapping.
    QVERIFY(line.height() < 2 * metrics.height());
    // The name stops short of the check mark and the "more" button.
    QVERIFY(line.right() < ui::ServerCard::checkRect(bounds).left());
    // The card keeps the sidebar's width.
    QVERIFY(bounds.width() <= ui::HomeSidebar::fixedWidth);
    // The card's drawn rect lies wholly inside the viewport.
    QVERIFY(list->viewport()->rect().contains(ui::ServerCard::cardRect(bounds)));
    // Nothing of the name is drawn over the "more" button.
    const QImage image = list->viewport()->grab(bounds).toImage();
    // The strip between the name and the check rect runs from 2 past line.right() to 2 before
    // checkRect's left; for example, line.right 180 and check left 200 give x from 182 to 198, a
    // width of 17.
    const QRect gap(line.right() + 2,
                    line.top(),
                    ui::ServerCard::checkRect(bounds).left() - line.right() - 3,
                    line.height());
    // The colour at the strip's centre is the reference, and every pixel along its middle row must
    // equal it, so no glyph reaches into the strip.
    const QColor ground = image.pixelColor(gap.translated(-bounds.topLeft()).center());
    for (int x = gap.left(); x <= gap.right(); ++x)
        QCOMPARE(image.pixelColor(x - bounds.left(), gap.center().y() - bounds.top()), ground);
}

void TestHomeScreen::openScreenFollowsAThemeSwitch()
{
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    // The theme is switched after the screen is open, so these checks cover repainting rather than
    // the first paint.
    m_theme->apply(core::ThemeController::ThemeMode::dark);
    const ui::ThemeColors dark = ui::ThemeColors::darkTheme();

    // Painted parts take the new colours: the sidebar, the cards, the feature cards.
    const QImage sidebar = screen.sidebar()->grab().toImage();
    // Sampled mid-width, 4 pixels below the sidebar's top.
    QCOMPARE(sidebar.pixelColor(sidebar.width() / 2, 4), dark.surface);
    const QImage cardImage = home.cardImage(QStringLiteral("Database"));
    // Sampled mid-width, 12 pixels above the card's bottom, on the card's fill.
    QCOMPARE(cardImage.pixelColor(cardImage.width() / 2, cardImage.height() - 12), dark.surfaceAlt);
    // Icons are redrawn in the new theme's colours too.
    const QModelIndex card = home.card(QStringLiteral("Database"));
    const QRect bounds = home.list()->cardBounds(card);
    const QImage more
        = cardImage.copy(home.list()->moreButtonRect(card).translated(-bounds.topLeft()));
    bool mutedInk = false;
    // Stops at the first pixel that exactly matches the dark muted colour; rgb() leaves alpha out
    // of the comparison.
    for (int y = 0; y < more.height() && !mutedInk; ++y) {
        for (int x = 0; x < more.width() && !mutedInk; ++x)
            mutedInk = more.pixelColor(x, y).rgb() == dark.muted.rgb();
    }
    QVERIFY(mutedInk);
}

void TestHomeScreen::everyButtonHasAName_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 400;
    QTest::newRow("wide") << 1280;
}

void TestHomeScreen::everyButtonHasAName()
{
    QFETCH(int, width);
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(width);
    // Passes when the helper reports no button, checked at both a narrow and a wide width.
    QCOMPARE(unnamedButtons(screen), QStringList());
}

CORVANE_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
