#include "core/account/auth_controller.h"
#include "core/account/auth_service.h"
#include "core/app/route_names.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"

#include <QTest>

using namespace corvane::core;
using namespace corvane::test;

class TestAuthController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gateRoutes_data();
    void gateRoutes();
    void gateDoesNotPushTwice();
    void gateFailureLeavesUserOnSplash();
};

void TestAuthController::gateRoutes_data()
{
    QTest::addColumn<bool>("localMode");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("loggedIn");

    QTest::newRow("local mode goes home") << true << QString() << routes::home << false;
    QTest::newRow("backend without token signs in") << false << QString() << routes::login << false;
    QTest::newRow("backend with empty token signs in")
        << false << QStringLiteral("") << routes::login << false;
    QTest::newRow("backend with token goes home")
        << false << QStringLiteral("tok") << routes::home << true;
}

void TestAuthController::gateRoutes()
{
    QFETCH(bool, localMode);
    QFETCH(QString, token);
    QFETCH(QString, expected);
    QFETCH(bool, loggedIn);

    MemorySecureStore store;
    if (!token.isNull())
        store.entries.insert(QStringLiteral("auth_token"), token);
    AuthService auth(store);
    RecordingNavigator navigator;
    navigator.stack.append({routes::splash, {}});
    AuthController controller(auth, navigator, localMode);

    awaitTask(controller.checkAuthStatus());
    QCOMPARE(navigator.steps.size(), 1);
    QCOMPARE(navigator.steps.first().kind, QStringLiteral("off"));
    QCOMPARE(navigator.currentRoute(), expected);
    QCOMPARE(navigator.stack.size(), 1); // the splash page is gone
    QCOMPARE(controller.isLoggedIn(), loggedIn);
}

void TestAuthController::gateDoesNotPushTwice()
{
    MemorySecureStore store;
    AuthService auth(store);
    RecordingNavigator navigator;
    navigator.stack.append({routes::home, {}});
    AuthController controller(auth, navigator, true);
    awaitTask(controller.checkAuthStatus());
    QVERIFY(navigator.steps.isEmpty());
}

void TestAuthController::gateFailureLeavesUserOnSplash()
{
    MemorySecureStore store;
    store.failing = true;
    AuthService auth(store);
    RecordingNavigator navigator;
    navigator.stack.append({routes::splash, {}});
    AuthController controller(auth, navigator, false);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Auth status error: Exception: ")));
    awaitTask(controller.checkAuthStatus());
    QVERIFY(navigator.steps.isEmpty());
}

QTEST_GUILESS_MAIN(TestAuthController)
#include "tst_auth_controller.moc"
