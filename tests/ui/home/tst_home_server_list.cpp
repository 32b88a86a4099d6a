// The server lists as a user meets them beyond a plain click: keys, the context menu, a press
// that ends elsewhere, hovering, what assistive technology reads, and a list of a thousand
// servers, which must cost no widget per server and still lead to the right one.
#include "home_fixture.h"
#include "support/test_main.h"
#include "ui/home/page_nav.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/floating_button.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

using namespace corvane;
using namespace corvane::test;
using ui::HomeScreen;
using Home = HomeFixture;

namespace {

// Stores that many servers at once, named "server-0000" onwards.
void storeMany(Home &home, int count)
{
    nlohmann::ordered_json servers = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        core::ServerModel server
            = core::ServerModel::create(QStringLiteral("server-%1").arg(i, 4, 10, QChar(u'0')),
                                        QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256),
                                        22,
                                        QStringLiteral("admin"));
        server.id = QString::number(i);
        servers.push_back(server.toJson());
    }
    awaitTask(home.storage->replaceServers(std::move(servers)));
    home.controller->loadServers();
}

} // namespace

class TestHomeServerList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void keysTapAndOpenTheMenu_data();
    void keysTapAndOpenTheMenu();
    void contextMenuIsTheCardsMenu();
    void pressEndingElsewhereIsNoTap();
    void hoverTintsTheCardUnderThePointer();
    void entriesAreNamedForAssistiveTechnology();
    void entriesPressAndOpenTheirMenuThroughAssistiveTechnology_data();
    void entriesPressAndOpenTheirMenuThroughAssistiveTechnology();
    void thousandServersCostNoWidgets_data();
    void thousandServersCostNoWidgets();

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestHomeServerList::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
    m_theme->apply(core::ThemeController::ThemeMode::light);
}

void TestHomeServerList::keysTapAndOpenTheMenu_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("narrow") << 480;
}

void TestHomeServerList::keysTapAndOpenTheMenu()
{
    QFETCH(int, width);
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(width);
    ui::ServerList *list = home.list();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());

    // Home, then one down: the second server, "Database".
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    if (screen.isWide()) {
        QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));
        QTRY_VERIFY(home.drawnSelected(QStringLiteral("Database")));
    } else {
        ui::ServerOptionsSheet *sheet = screen.optionsSheet();
        QVERIFY(sheet);
        QCOMPARE(child<ui::ElidedLabel>(*sheet, "sheetServerName")->text(),
                 QStringLiteral("Database"));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.optionsSheet());
        list->setFocus(Qt::TabFocusReason);
    }

    // The menu key opens the menu of the current card; "Edit" edits that server.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Menu);
    QWidget *popup = nullptr;
    QTRY_VERIFY((popup = openPopup()) != nullptr);
    QTest::mouseClick(child<ui::NavItem>(*popup, "editItem"), Qt::LeftButton);
    QTRY_VERIFY(!openPopup());
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QCOMPARE(home.navigator.steps.last().argument, QVariant(QStringLiteral("3")));
}

void TestHomeServerList::contextMenuIsTheCardsMenu()
{
    Home home;
    home.addServers();
    home.open(1280);
    ui::ServerList *list = home.list();
    const QModelIndex card = home.card(QStringLiteral("cache"));
    // What the window system sends for a right click on the card.
    const auto rightClick = [list](const QPoint &at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &event);
    };
    rightClick(home.tapPoint(card));
    QWidget *popup = nullptr;
    QTRY_VERIFY((popup = openPopup()) != nullptr);
    // Opened by the card's "more" button, as if that had been clicked.
    const QRect more = list->moreButtonRect(card);
    QVERIFY(qAbs(popup->geometry().right() - list->viewport()->mapToGlobal(more.bottomRight()).x())
            < 16);
    QTest::mouseClick(child<ui::NavItem>(*popup, "deleteItem"), Qt::LeftButton);
    ui::PromptDialog *dialog = home.deleteDialog();
    QVERIFY(dialog);
    QVERIFY(child<QLabel>(*dialog, "dialogMessage")->text().contains(QStringLiteral("\"cache\"")));
    dialog->reject();

    // Outside every card there is no menu.
    rightClick(QPoint(list->viewport()->width() / 2, list->viewport()->height() - 2));
    QTest::qWait(50);
    QVERIFY(!openPopup());
}

void TestHomeServerList::pressEndingElsewhereIsNoTap()
{
    Home home;
    home.addServers();
    home.open(1280);
    QTRY_COMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("1")));
    ui::ServerList *list = home.list();
    const QPoint onDatabase = home.tapPoint(home.card(QStringLiteral("Database")));
    const QPoint onCache = home.tapPoint(home.card(QStringLiteral("cache")));

    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, onDatabase);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onCache);
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("1")));
    // A press on the "more" button that ends on the card opens nothing either.
    const QPoint onMore = list->moreButtonRect(home.card(QStringLiteral("cache"))).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, onMore);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onCache);
    QTest::qWait(50);
    QVERIFY(!openPopup());
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("1")));
}

void TestHomeServerList::hoverTintsTheCardUnderThePointer()
{
    Home home;
    home.addServers();
    home.open(1280);
    ui::ServerList *list = home.list();
    const auto ground = [&](const QString &name) {
        const QImage image = home.cardImage(name);
        return image.pixelColor(image.width() / 2, image.height() - 12);
    };
    const QColor plain = ground(QStringLiteral("cache"));
    QTest::mouseMove(list->viewport(), home.tapPoint(home.card(QStringLiteral("cache"))));
    QTRY_VERIFY(ground(QStringLiteral("cache")) != plain);
    // Its neighbour stays as it was.
    QCOMPARE(ground(QStringLiteral("Web-02")), plain);
}

void TestHomeServerList::entriesAreNamedForAssistiveTechnology()
{
    Home home;
    home.addServers();
    home.open(1280);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(home.list());
    QVERIFY(view);
    QCOMPARE(view->role(), QAccessible::List);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Servers"));
    QStringList names;
    for (int i = 0; i < view->childCount(); ++i)
        names << view->child(i)->text(QAccessible::Name);
    QCOMPARE(names, home.shownNames());
    QCOMPARE(names.size(), 4);
}

void TestHomeServerList::entriesPressAndOpenTheirMenuThroughAssistiveTechnology_data()
{
    keysTapAndOpenTheMenu_data();
}

// Each card's own actions, as a screen reader or voice control runs them: press does what a
// tap does, the menu action opens the card's "Edit"/"Delete" menu.
void TestHomeServerList::entriesPressAndOpenTheirMenuThroughAssistiveTechnology()
{
    QFETCH(int, width);
    Home home;
    home.addServers();
    HomeScreen &screen = home.open(width);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(home.list());
    const auto entry = [&](const QString &name) -> QAccessibleInterface * {
        for (int i = 0; i < view->childCount(); ++i) {
            if (view->child(i)->text(QAccessible::Name) == name)
                return view->child(i);
        }
        return nullptr;
    };
    QAccessibleInterface *database = entry(QStringLiteral("Database"));
    QVERIFY(database);
    QVERIFY(!database->text(QAccessible::Description).isEmpty());
    QVERIFY(database->rect().isValid());
    QCOMPARE(view->indexOfChild(database), home.card(QStringLiteral("Database")).row());
    QAccessibleActionInterface *actions = database->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(),
             QStringList({QAccessibleActionInterface::pressAction(),
                          QAccessibleActionInterface::showMenuAction()}));

    actions->doAction(QAccessibleActionInterface::pressAction());
    if (screen.isWide()) {
        QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));
        QTRY_VERIFY(database->state().selected);
    } else {
        ui::ServerOptionsSheet *sheet = screen.optionsSheet();
        QVERIFY(sheet);
        QCOMPARE(child<ui::ElidedLabel>(*sheet, "sheetServerName")->text(),
                 QStringLiteral("Database"));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.optionsSheet());
    }

    entry(QStringLiteral("cache"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::showMenuAction());
    QWidget *popup = nullptr;
    QTRY_VERIFY((popup = openPopup()) != nullptr);
    QTest::mouseClick(child<ui::NavItem>(*popup, "deleteItem"), Qt::LeftButton);
    ui::PromptDialog *dialog = home.deleteDialog();
    QVERIFY(dialog);
    QVERIFY(child<QLabel>(*dialog, "dialogMessage")->text().contains(QStringLiteral("\"cache\"")));
    dialog->reject();
}

void TestHomeServerList::thousandServersCostNoWidgets_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("narrow") << 480;
}

void TestHomeServerList::thousandServersCostNoWidgets()
{
    QFETCH(int, width);
    qsizetype fewWidgets = 0;
    {
        Home few;
        few.addServers();
        fewWidgets = few.open(width).findChildren<QWidget *>().size();
    }
    Home home;
    storeMany(home, 1000);
    HomeScreen &screen = home.open(width);
    QCOMPARE(screen.findChildren<QWidget *>().size(), fewWidgets);
    QCOMPARE(home.shownNames().size(), 1000);

    // The last card can be reached and is not under the floating add button.
    ui::ServerList *list = home.list();
    list->scrollToBottom();
    const QModelIndex last = list->model()->index(999, 0);
    // Where the view laid the last row out: its card starts at the row's top.
    const QRect row = list->visualRect(last);
    const int cardBottom = row.top() + ui::ServerCard::height(list->font()) - 1;
    QVERIFY(row.top() >= 0);
    QVERIFY(cardBottom < list->viewport()->height());
    if (!screen.isWide()) {
        const QRect fab = screen.narrowView()->addButton()->geometry();
        const int fabTop = list->viewport()->mapFrom(screen.narrowView(), fab.topLeft()).y();
        QVERIFY(cardBottom < fabTop);
    }

    // A tap far down the list reaches its own server.
    home.tap(QStringLiteral("server-0700"));
    if (screen.isWide()) {
        QCOMPARE(home.controller->selectedServerId(),
                 std::optional<QString>(QStringLiteral("700")));
        QTRY_VERIFY(home.drawnSelected(QStringLiteral("server-0700")));
    } else {
        QVERIFY(screen.optionsSheet());
        QCOMPARE(child<ui::ElidedLabel>(*screen.optionsSheet(), "sheetServerName")->text(),
                 QStringLiteral("server-0700"));
    }
}

CORVANE_TEST_MAIN(TestHomeServerList)
#include "tst_home_server_list.moc"
