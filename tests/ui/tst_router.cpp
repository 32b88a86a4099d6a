/*
 * Exercises the router and main window through a small route table built by `Shell`. Two routes
 * bind a `PageController` lazily per page, one uses a service registered before the window exists,
 * and the rest are plain button pages. Tests navigate with `toNamed`, `offNamed`, `back` and
 * `closePage`, then compare the router's stack, the window's stacked pages and the lifecycle hook
 * counts kept in `HookLog`. Further tests cover how back interacts with toasts and dialogs,
 * click-through past the assistant overlay, and the fade cover between pages. Each test builds its
 * own `Shell`, so no navigation state carries over.
 */
#include "core/app/failure.h"
#include "core/app/lifecycle.h"
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "ui/app/assistant_overlay.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace corvane;
namespace routes = core::routes;

namespace {

// Counters filled by the lifecycle objects through a reference, so a test can read hook calls
// after the objects themselves are gone. `argumentAtInit` holds the navigator's current argument
// at the moment `onInit` ran.
struct HookLog
{
    int inits = 0;
    int readies = 0;
    int closes = 0;
    QVariant argumentAtInit;
};

// A controller that belongs to the page it was first looked up on.
class PageController final : public QObject, public core::Lifecycle
{
public:
    // Only references are stored, so the log and the navigator must outlive the controller;
    // `Shell` owns both.
    PageController(HookLog &log, core::Navigator &navigator)
        : m_log(log)
        , m_navigator(navigator)
    {}
    void onInit() override
    {
        ++m_log.inits;
        // Reading the argument here shows that the router has set it before the controller's init
        // hook runs.
        m_log.argumentAtInit = m_navigator.currentArgument();
    }
    void onReady() override { ++m_log.readies; }
    void onClose() override { ++m_log.closes; }

private:
    HookLog &m_log;
    core::Navigator &m_navigator;
};

// Registered up front, so no route owns it.
class AppWideService final : public core::Lifecycle
{
public:
    // Only `onClose` is counted, so a count of zero after pages come and go shows that leaving a
    // route never closes this service.
    explicit AppWideService(HookLog &log)
        : m_log(log)
    {}
    void onClose() override { ++m_log.closes; }

private:
    HookLog &m_log;
};

// The single expanding button fills the page and shows the route name. Tests identify the top page
// by that text, and a click at the window centre lands on it.
QWidget *buttonPage(const QString &name)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(name, page);
    button->setObjectName(QStringLiteral("pageButton"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(button);
    return page;
}

// The window with a controller-owning terminal route, a shortcuts route whose screen fails
// after looking its controller up, and a history route that uses an app-wide service.
struct Shell
{
    // Order matters: the service is registered before the window is built from the registry, and
    // `start` runs only after the window is exposed, so the first page appears in a window already
    // on screen.
    Shell()
    {
        ui::AppRoutes table;
        // Looking the controller up while the page is built makes the lazily bound controller
        // exist for this route. `argumentReachesTheRoutesController` counts one init per entry.
        const auto lookUpController = [this](const ui::RouteContext &context) {
            context.registry.find<PageController>();
            return buttonPage(context.route);
        };
        // Binds the controller lazily for the route being entered; the factory reaches `pageLog`
        // and the router through the captured `Shell`.
        const auto bindController = [this](const ui::RouteContext &context) {
            context.registry.lazyPut<PageController>(
                [this] { return std::make_unique<PageController>(pageLog, window->router()); },
                true);
        };
        table.setScreen(routes::terminal, lookUpController, bindController);
        // Looks the controller up and then throws, so a controller exists for a page that never
        // arrives; `failingScreenLeavesTheStackAsItWas` expects it closed.
        table.setScreen(
            routes::shortcuts,
            [](const ui::RouteContext &context) -> QWidget * {
                context.registry.find<PageController>();
                throw core::Failure(QStringLiteral("screen could not be built"));
            },
            bindController);
        // Binds nothing of its own; it only looks up the service that was registered up front.
        table.setScreen(routes::history, [](const ui::RouteContext &context) {
            context.registry.find<AppWideService>();
            return buttonPage(context.route);
        });
        for (const QString &path : {routes::home, routes::settings, routes::splash})
            table.setScreen(
                path, [](const ui::RouteContext &context) { return buttonPage(context.route); });

        registry.put(std::make_unique<AppWideService>(serviceLog));
        window = std::make_unique<ui::MainWindow>(registry, std::move(table));
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->start();
    }

    ui::Router &router() { return window->router(); }

    core::ServiceRegistry registry;
    HookLog pageLog;
    HookLog serviceLog;
    std::unique_ptr<ui::MainWindow> window;
};

// Polls up to the default timeout for any visible `QDialog` child of the window. If several are
// visible, the last one in `findChildren` order is returned; `nullptr` is returned if none
// appears.
QDialog *visibleDialog(QWidget &window)
{
    QDialog *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        const auto dialogs = window.findChildren<QDialog *>();
        for (QDialog *dialog : dialogs) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

} // namespace

class TestRouter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void navigation_data();
    void navigation();
    void argumentReachesTheRoutesController();
    void routeControllerClosesWithItsPage_data();
    void routeControllerClosesWithItsPage();
    void appWideServiceOutlivesPages();
    void readyHooksRunAfterThePageIsDrawn();
    void failingScreenLeavesTheStackAsItWas();
    void backDismissesAShowingToastFirst();
    void backClosesAnOpenDialogFirst();
    void closePageLeavesToastsAlone();
    void assistantStaysOnTopAndLetsClicksThrough();
    void onlyAPageOnScreenFadesOut();

private:
    // Same as in the page-kit tests: created once in `initTestCase` and kept for the whole run.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestRouter::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

// Steps are written as "to X", "off X" or "back", and `expected` is the stack from bottom to top.
// For example, "replace the splash" gives off /home, so the stack becomes [/home]; the following
// back leaves it, because the last page stays.
void TestRouter::navigation_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("push") << QStringList{"to /home", "to /settings"}
                          << QStringList{"/splash", "/home", "/settings"} << false;
    QTest::newRow("replace the top")
        << QStringList{"to /home", "off /settings"} << QStringList{"/splash", "/settings"} << false;
    QTest::newRow("replace the splash")
        << QStringList{"off /home", "back"} << QStringList{"/home"} << false;
    QTest::newRow("back pops") << QStringList{"to /home", "to /settings", "back"}
                               << QStringList{"/splash", "/home"} << false;
    QTest::newRow("last page stays")
        << QStringList{"back", "back"} << QStringList{"/splash"} << false;
    // Pushing the route that is already on top adds no second entry.
    QTest::newRow("same page twice")
        << QStringList{"to /home", "to /home"} << QStringList{"/splash", "/home"} << false;
    QTest::newRow("unknown route")
        << QStringList{"to /nowhere", "off /nowhere"} << QStringList{"/splash"} << true;
}

void TestRouter::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(bool, warns);
    Shell shell;
    if (warns) {
        // One ignored warning is queued per step, since each navigation to an unknown name warns
        // once and the stack stays [/splash].
        for (int i = 0; i < steps.size(); ++i)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("No route named")));
    }

    for (const QString &step : steps) {
        // `parts[1]` is read only for "to" and "off"; a "back" step has no second word.
        const QStringList parts = step.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("to"))
            shell.router().toNamed(parts[1]);
        else if (parts[0] == QLatin1String("off"))
            shell.router().offNamed(parts[1]);
        else
            shell.router().back();
    }

    QCOMPARE(shell.router().stack(), expected);
    QCOMPARE(shell.router().currentRoute(), expected.last());
    // Pages that left the stack are gone from the window too, and the top one is on screen.
    QCOMPARE(shell.window->pages().count(), expected.size());
    QCOMPARE(shell.window->pages().currentWidget(), shell.router().currentPage());
    QCOMPARE(shell.router().currentPage()->findChild<QPushButton *>()->text(), expected.last());
}

void TestRouter::argumentReachesTheRoutesController()
{
    Shell shell;
    // The controller sees the argument in its init hook. Going back to the splash leaves
    // `currentArgument` as a null `QVariant`.
    shell.router().toNamed(routes::terminal, QStringLiteral("server-7"));

    QCOMPARE(shell.pageLog.inits, 1);
    QCOMPARE(shell.pageLog.argumentAtInit, QVariant(QStringLiteral("server-7")));
    QCOMPARE(shell.router().currentArgument(), QVariant(QStringLiteral("server-7")));
    shell.router().back();
    QCOMPARE(shell.router().currentArgument(), QVariant());
}

void TestRouter::routeControllerClosesWithItsPage_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("back") << "back";
    QTest::newRow("replaced") << "off";
}

// The terminal controller is closed exactly once whether its page is popped or replaced. Entering
// again gives inits 2 with the new argument, and closes stays 1.
void TestRouter::routeControllerClosesWithItsPage()
{
    QFETCH(QString, leave);
    Shell shell;
    shell.router().toNamed(routes::terminal, QStringLiteral("server-1"));
    QCOMPARE(shell.pageLog.inits, 1);
    QCOMPARE(shell.pageLog.closes, 0);

    if (leave == QLatin1String("back"))
        shell.router().back();
    else
        shell.router().offNamed(routes::home);
    QCOMPARE(shell.pageLog.closes, 1);

    // Entering again builds a fresh controller for the new argument.
    shell.router().toNamed(routes::terminal, QStringLiteral("server-2"));
    QCOMPARE(shell.pageLog.inits, 2);
    QCOMPARE(shell.pageLog.argumentAtInit, QVariant(QStringLiteral("server-2")));
    QCOMPARE(shell.pageLog.closes, 1);
}

// Walks the history route through push, pop and two replacements; the up-front service is never
// closed and stays registered.
void TestRouter::appWideServiceOutlivesPages()
{
    Shell shell;
    shell.router().toNamed(routes::history);
    shell.router().back();
    shell.router().offNamed(routes::history);
    shell.router().offNamed(routes::home);
    QCOMPARE(shell.serviceLog.closes, 0);
    QVERIFY(shell.registry.isRegistered<AppWideService>());
}

// `onReady` must not run inside the navigation call. `QTRY_COMPARE` waits for it, and after moving
// to home and waiting 50 ms the count stays 1, so it ran once for the terminal page only.
void TestRouter::readyHooksRunAfterThePageIsDrawn()
{
    Shell shell;
    shell.router().toNamed(routes::terminal, QStringLiteral("server-1"));
    QCOMPARE(shell.pageLog.inits, 1);
    // Not from inside the navigation call: the page has not been drawn yet.
    QCOMPARE(shell.pageLog.readies, 0);
    QTRY_COMPARE(shell.pageLog.readies, 1);

    shell.router().toNamed(routes::home);
    QTest::qWait(50);
    QCOMPARE(shell.pageLog.readies, 1);
}

// The warning must match both the router's text and the failure message. Afterwards the stack is
// still [/splash, /home], and the controller built before the throw was initialised once and
// closed once.
void TestRouter::failingScreenLeavesTheStackAsItWas()
{
    Shell shell;
    shell.router().toNamed(routes::home);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("Could not open.*screen could not be built")));

    shell.router().toNamed(routes::shortcuts);

    QCOMPARE(shell.router().stack(), (QStringList{routes::splash, routes::home}));
    QCOMPARE(shell.window->pages().currentWidget(), shell.router().currentPage());
    // What the failed page had already built is closed with it.
    QCOMPARE(shell.pageLog.inits, 1);
    QCOMPARE(shell.pageLog.closes, 1);
}

// The first back only dismisses the toast and the route stays home; the second back pops to the
// splash.
void TestRouter::backDismissesAShowingToastFirst()
{
    Shell shell;
    shell.router().toNamed(routes::home);
    shell.window->toaster().show(QStringLiteral("Saved"), QStringLiteral("Settings saved"));
    QVERIFY(shell.window->toaster().isShowing());

    shell.router().back();
    QVERIFY(!shell.window->toaster().isShowing());
    QCOMPARE(shell.router().currentRoute(), routes::home);

    shell.router().back();
    QCOMPARE(shell.router().currentRoute(), routes::splash);
}

void TestRouter::backClosesAnOpenDialogFirst()
{
    Shell shell;
    shell.router().toNamed(routes::home);
    // `confirm` returns a task that resolves when the dialog is answered; the dialog is then found
    // by polling the window's children.
    auto answer = shell.window->dialogs().confirm(QStringLiteral("Delete server"),
                                                  QStringLiteral("Delete web-01?"),
                                                  QStringLiteral("Delete"),
                                                  QStringLiteral("Cancel"));
    QDialog *dialog = visibleDialog(*shell.window);
    QVERIFY(dialog);

    shell.router().back();

    QVERIFY(!dialog->isVisible());
    // Closing the dialog with back resolves the confirmation as false, and the page stays as it
    // was.
    QCOMPARE(test::awaitTask(std::move(answer)), false);
    QCOMPARE(shell.router().currentRoute(), routes::home);
}

void TestRouter::closePageLeavesToastsAlone()
{
    Shell shell;
    shell.router().toNamed(routes::home);
    shell.router().toNamed(routes::settings);
    shell.window->toaster().show(QStringLiteral("Saved"), QStringLiteral("Settings saved"));
    QSignalSpy popped(&shell.router(), &ui::Router::popped);

    // What a page's own back button asks for: the page goes, the toast stays up.
    shell.router().closePage(42);
    QCOMPARE(shell.router().currentRoute(), routes::home);
    QVERIFY(shell.window->toaster().isShowing());
    QCOMPARE(popped.size(), 1);
    QCOMPARE(popped.first().at(0).toString(), routes::settings);
    QCOMPARE(popped.first().at(1).toInt(), 42);

    // The first bare call pops home; the second finds only the splash and leaves it.
    shell.router().closePage();
    shell.router().closePage(); // the last page stays
    QCOMPARE(shell.router().stack(), QStringList{routes::splash});
}

void TestRouter::assistantStaysOnTopAndLetsClicksThrough()
{
    Shell shell;
    QToolButton *assistant = shell.window->assistantOverlay().toggleButton();
    // The assistant's centre is computed once, before any navigation, so the overlay must stay at
    // the same place across pages.
    const QPoint assistantCentre = assistant->mapTo(shell.window.get(), assistant->rect().center());
    const QPoint pageCentre = shell.window->rect().center();

    for (const QString &path : {routes::home, routes::settings}) {
        shell.router().toNamed(path);
        auto *pageButton = shell.router().currentPage()->findChild<QPushButton *>();
        QSignalSpy pageClicks(pageButton, &QPushButton::clicked);
        // Let the fade between pages finish; its cover takes no clicks anyway.
        QTRY_VERIFY(!shell.window->pages().findChild<QWidget *>(QStringLiteral("fadeCover")));

        // At its centre, the topmost widget is the assistant button itself, not the page beneath
        // it.
        QCOMPARE(shell.window->childAt(assistantCentre), assistant);
        // A click at the window centre must reach the page button, so the overlay lets clicks
        // through outside its button.
        QTest::mouseClick(shell.window->windowHandle(), Qt::LeftButton, {}, pageCentre);
        QCOMPARE(pageClicks.size(), 1);

        const bool wasChecked = assistant->isChecked();
        QTest::mouseClick(shell.window->windowHandle(), Qt::LeftButton, {}, assistantCentre);
        // Clicking the assistant toggles it and does not reach the page, so the page count stays
        // at one.
        QCOMPARE(assistant->isChecked(), !wasChecked);
        QCOMPARE(pageClicks.size(), 1);
    }
}

// The window's first frame shows the first page itself, not a cover grabbed from the empty
// window; from then on each change of page fades from the one that was on screen.
void TestRouter::onlyAPageOnScreenFadesOut()
{
    Shell shell;
    // The cover is looked up by object name inside the stacked pages each time, because it exists
    // only while a fade runs.
    const auto cover = [&shell] {
        return shell.window->pages().findChild<QWidget *>(QStringLiteral("fadeCover"));
    };
    QCOMPARE(shell.router().currentRoute(), routes::splash);
    QVERIFY(!cover());

    shell.router().toNamed(routes::home);
    // The cover appears as soon as `toNamed` returns and is removed once the fade ends.
    QVERIFY(cover());
    QTRY_VERIFY(!cover());
}

// As in the page-kit tests, the moc output is included here because `TestRouter` declares
// `Q_OBJECT` in this source file.
CORVANE_TEST_MAIN(TestRouter)
#include "tst_router.moc"
