#include "app/application.h"

#include "core/account/auth_service.h"
#include "core/assistant/ai_chat_controller.h"
#include "core/assistant/ai_service.h"
#include "core/app/route_names.h"
#include "core/settings/settings_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/storage_service.h"
#include "support/await_task.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using corvane::test::awaitTask;

// Brings the whole program up offscreen, with its real window and the test keyring.
class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servicesAreRegisteredInOrder();
    void gateRoutes_data();
    void gateRoutes();
};

void TestStartup::servicesAreRegisteredInOrder()
{
    QTemporaryDir dir;
    app::Application application(*qApp, core::AppConfig{}, {dir.filePath(QStringLiteral("data")), dir.path()});
    awaitTask(application.start());

    const std::vector<std::type_index> expected = {
        typeid(core::StorageService),
        typeid(core::EncryptionService),
        typeid(core::AiService),
        typeid(core::AuthService),
        typeid(core::AiChatController),
        typeid(core::SettingsController),
        typeid(core::SSHService),
    };
    const auto &order = application.registry().registrationOrder();
    QVERIFY(order.size() >= expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(order[i] == expected[i], order[i].name());
    QCOMPARE(application.window().windowTitle(), QStringLiteral("Corvane"));
    QCOMPARE(application.window().router().currentRoute(), core::routes::splash);
}

void TestStartup::gateRoutes_data()
{
    QTest::addColumn<QString>("backendUrl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local mode goes home") << QString() << core::routes::home;
    QTest::newRow("backend without a token signs in") << QStringLiteral("http://127.0.0.1:9") << core::routes::login;
}

void TestStartup::gateRoutes()
{
    QFETCH(QString, backendUrl);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    core::AppConfig config;
    config.backendBaseUrl = QUrl(backendUrl);
    app::Application application(*qApp, config, {dir.filePath(QStringLiteral("data")), dir.path()});
    awaitTask(application.start());
    auto &router = application.window().router();
    // The splash screen waits two seconds before the gate runs.
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), expected, 10000);
    QCOMPARE(router.stack(), QStringList{expected}); // the splash page is gone
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
