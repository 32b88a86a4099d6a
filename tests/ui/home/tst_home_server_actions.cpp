// What the home screen does with a server, driven like a user: the dashboard's feature cards,
// the narrow layout's options sheet, the card menu, and deleting with the confirmation.
#include "home_fixture.h"
#include "support/test_main.h"
#include "ui/servers/feature_card.h"
#include "ui/servers/server_dashboard.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/status_pill.h"

#include <QLabel>
#include <QPushButton>

using namespace corvane;
using namespace corvane::test;
using ui::HomeScreen;
using Home = HomeFixture;
using Action = ui::ServerOptionsSheet::Action;

// Lets Action values be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Action)

class TestHomeServerActions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void featureCardsOpenTheirRoutes_data();
    void featureCardsOpenTheirRoutes();
    void optionsSheetActions_data();
    void optionsSheetActions();
    void cardMenuEditOpensTheForm_data();
    void cardMenuEditOpensTheForm();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deletingTheSelectedServerSelectsTheFirst();

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestHomeServerActions::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestHomeServerActions::featureCardsOpenTheirRoutes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");

    // Database is tapped in every row, so each route gets its id "2"; only the database route gets
    // a map of host and id instead.
    const QVariant id(QStringLiteral("2"));
    QTest::newRow("Terminal") << 0 << core::routes::terminal << id;
    QTest::newRow("File Manager") << 1 << core::routes::fileManager << id;
    QTest::newRow("Database") << 2 << core::routes::database
                              << QVariant(QVariantMap{
                                     {QStringLiteral("host"), QStringLiteral("db.example.com")},
                                     {QStringLiteral("serverId"), id}});
    QTest::newRow("Monitoring") << 3 << core::routes::monitoring << id;
}

void TestHomeServerActions::featureCardsOpenTheirRoutes()
{
    QFETCH(int, index);
    QFETCH(QString, route);
    QFETCH(QVariant, argument);

    Home home;
    home.addServers();
    HomeScreen &screen = home.open(1280);
    // The tap makes Database the server the dashboard acts on; exactly one navigation step must
    // follow the feature card's click.
    home.tap(QStringLiteral("Database"));
    QTest::mouseClick(screen.dashboard()->featureCards().at(index), Qt::LeftButton);
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, route);
    QCOMPARE(home.navigator.steps.last().argument, argument);
}

void TestHomeServerActions::optionsSheetActions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");

    const QVariant id(QStringLiteral("2"));
    QTest::newRow("Terminal") << Action::terminal << core::routes::terminal << id;
    QTest::newRow("Files") << Action::files << core::routes::fileManager << id;
    QTest::newRow("Database") << Action::database << core::routes::database
                              << QVariant(QVariantMap{
                                     {QStringLiteral("host"), QStringLiteral("db.example.com")},
                                     {QStringLiteral("serverId"), id}});
    QTest::newRow("Metrics") << Action::metrics << core::routes::monitoring << id;
    QTest::newRow("Edit") << Action::edit << core::routes::addServer << id;
    // Delete has no route: the empty route marks the row that expects the confirmation dialog.
    QTest::newRow("Delete") << Action::remove << QString() << QVariant();
}

void TestHomeServerActions::optionsSheetActions()
{
    QFETCH(Action, action);
    QFETCH(QString, route);
    QFETCH(QVariant, argument);

    Home home;
    home.addServers();
    // 480 is narrow, where a tap on a card opens the options sheet.
    HomeScreen &screen = home.open(480);
    // Narrow cards are never shown selected.
    home.controller->selectServer(QStringLiteral("2"));
    for (const QString &name : home.shownNames())
        QVERIFY2(!home.drawnSelected(name), qPrintable(name));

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
    // Every action closes the sheet first.
    QVERIFY(!sheet->isVisible());
    if (route.isEmpty()) {
        ui::PromptDialog *dialog = home.deleteDialog();
        QVERIFY(dialog);
        // Rejecting the dialog must leave no navigation step behind.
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

void TestHomeServerActions::cardMenuEditOpensTheForm_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("narrow") << 480;
}

void TestHomeServerActions::cardMenuEditOpensTheForm()
{
    QFETCH(int, width);

    Home home;
    home.addServers();
    home.open(width);
    // Web-02 has id "3", the argument the edit route must carry.
    home.chooseFromMenu(QStringLiteral("Web-02"), "editItem");
    // Polls until the menu popup is gone after the pick.
    QTRY_VERIFY(!openPopup());
    QCOMPARE(home.navigator.steps.size(), 1);
    QCOMPARE(home.navigator.steps.last().route, core::routes::addServer);
    QCOMPARE(home.navigator.steps.last().argument, QVariant(QStringLiteral("3")));
    // The menu is not a tap on the card.
    QVERIFY(!home.screen->optionsSheet());
}

void TestHomeServerActions::deleteAsksFirst_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fromSheet");
    QTest::addColumn<bool>("confirm");

    // Wide rows use only the card menu; the narrow rows try both the card menu and the options
    // sheet.
    QTest::newRow("card menu, cancel") << 1280 << false << false;
    QTest::newRow("card menu, delete") << 1280 << false << true;
    QTest::newRow("narrow card menu, delete") << 480 << false << true;
    QTest::newRow("options sheet, cancel") << 480 << true << false;
    QTest::newRow("options sheet, delete") << 480 << true << true;
}

void TestHomeServerActions::deleteAsksFirst()
{
    QFETCH(int, width);
    QFETCH(bool, fromSheet);
    QFETCH(bool, confirm);

    Home home;
    home.addServers();
    home.open(width);
    if (fromSheet) {
        ui::ServerOptionsSheet *sheet = home.openSheet(QStringLiteral("Database"));
        // The same dialog must appear whichever path starts the deletion.
        QTest::mouseClick(sheet->actionItem(Action::remove), Qt::LeftButton);
    } else {
        home.chooseFromMenu(QStringLiteral("Database"), "deleteItem");
    }
    ui::PromptDialog *dialog = home.deleteDialog();
    QVERIFY(dialog);
    QCOMPARE(child<QLabel>(*dialog, "dialogTitle")->text(), QStringLiteral("Delete Server"));
    QCOMPARE(child<QLabel>(*dialog, "dialogMessage")->text(),
             QStringLiteral("Are you sure you want to delete \"Database\"? This action cannot be "
                            "undone."));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Delete"));
    // The confirm button is marked by a "kind" property of "danger".
    QCOMPARE(dialog->confirmButton()->property("kind").toString(), QStringLiteral("danger"));

    const QStringList all{QStringLiteral("web-01"),
                          QStringLiteral("Database"),
                          QStringLiteral("Web-02"),
                          QStringLiteral("cache")};
    // Confirms or cancels according to the row; the dialog must hide either way.
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isVisible());
    if (!confirm) {
        // A short wait lets any queued work run before the unchanged list, the storage and the
        // empty toast record are checked.
        QTest::qWait(50);
        QCOMPARE(home.shownNames(), all);
        QCOMPARE(home.storedNames(), all);
        QVERIFY(home.toaster.toasts.isEmpty());
        return;
    }
    // The toaster records kind and text joined by a bar; the toast comes after the deletion, so
    // the check polls.
    QTRY_COMPARE(home.toaster.last(), QStringLiteral("Success|Server deleted successfully"));
    QStringList rest = all;
    // Only Database is gone, from both the shown list and storage, and the rest keep their order.
    rest.removeOne(QStringLiteral("Database"));
    QCOMPARE(home.shownNames(), rest);
    QCOMPARE(home.storedNames(), rest);
}

void TestHomeServerActions::deletingTheSelectedServerSelectsTheFirst()
{
    Home home;
    // Only two servers, so the loop below ends with none left.
    home.addStored(QStringLiteral("1"), QStringLiteral("alpha"), QStringLiteral("a.local"));
    home.addStored(QStringLiteral("2"), QStringLiteral("beta"), QStringLiteral("b.local"));
    HomeScreen &screen = home.open(1280);
    home.tap(QStringLiteral("beta"));
    QCOMPARE(home.controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));

    // Deletes beta, which is selected, then alpha; after beta the selection must fall to alpha, id
    // "1".
    for (const char *name : {"beta", "alpha"}) {
        home.chooseFromMenu(QString::fromLatin1(name), "deleteItem");
        ui::PromptDialog *dialog = home.deleteDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!home.shownNames().contains(QString::fromLatin1(name)));
        // After alpha, the last server, nothing is left to select and the loop stops.
        if (home.controller->servers().isEmpty())
            break;
        // The deleted server was selected: the first remaining one is now.
        QTRY_COMPARE(home.controller->selectedServerId(),
                     std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(child<QLabel>(*screen.dashboard(), "dashboardName")->text(),
                 QStringLiteral("alpha"));
        QVERIFY(home.drawnSelected(QStringLiteral("alpha")));
    }
    // With no servers left, the wide layout swaps the dashboard for the empty state.
    QTRY_VERIFY(screen.wideEmptyState()->isVisible());
    QVERIFY(!screen.dashboard()->isVisible());
    QCOMPARE(screen.sidebar()->emptyText(), QStringLiteral("No servers yet"));
}

CORVANE_TEST_MAIN(TestHomeServerActions)
#include "tst_home_server_actions.moc"
