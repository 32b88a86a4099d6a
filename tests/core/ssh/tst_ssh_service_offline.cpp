// SSHService behaviour that needs no SSH server: nothing held, refused and silent peers.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/free_port.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using corvane::core::SSHService;
using Status = SSHService::ConnectionStatus;

namespace corvane::test {

class TestSshServiceOffline final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

    std::unique_ptr<SSHService> makeService(std::chrono::seconds connectTimeout
                                            = std::chrono::seconds(15))
    {
        core::SshSettings settings = privateSettings(m_dir);
        settings.connectTimeout = connectTimeout;
        return std::make_unique<SSHService>(m_dialogs, settings);
    }

private Q_SLOTS:
    void operationsWithoutConnectionFail_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("executeCommand") << 0;
        QTest::newRow("startInteractiveShell") << 1;
        QTest::newRow("openSftp") << 2;
    }

    void operationsWithoutConnectionFail()
    {
        QFETCH(int, operation);
        auto service = makeService();
        QString message;
        if (operation == 0)
            message = failureOf(service->executeCommand(QStringLiteral("true")));
        else if (operation == 1)
            message = failureOf(service->startInteractiveShell());
        else
            message = failureOf(service->openSftp());
        QCOMPARE(message, QStringLiteral("Not connected"));
        QVERIFY(!service->isConnected());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
    }

    void shellInputWithoutShellIsIgnored()
    {
        auto service = makeService();
        QSignalSpy output(service.get(), &SSHService::rawOutput);
        service->sendRawBytes(QByteArrayLiteral("ls\r"));
        service->sendCommand(QStringLiteral("ls"));
        service->resizeTerminal(80, 24);
        run(service->closeShell());
        QVERIFY(!service->isShellActive());
        QCoreApplication::processEvents();
        QCOMPARE(output.count(), 0);
    }

    void refusedConnectionFailsAndHoldsNothing()
    {
        auto service = makeService();
        QSignalSpy status(service.get(), &SSHService::connectionStatusChanged);
        const quint16 port = freePort();
        const QString message = failureOf(service->connect({.host = QStringLiteral("127.0.0.1"),
                                                            .port = port,
                                                            .username = QStringLiteral("nobody"),
                                                            .password = QStringLiteral("pw")}));
        QVERIFY2(message.startsWith(QStringLiteral("Failed to connect: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("refused")), qPrintable(message));
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).value<Status>(), Status::connecting);
        QCOMPARE(status.at(1).at(0).value<Status>(), Status::error);
        QVERIFY(!service->isConnected());
        QCOMPARE(failureOf(service->executeCommand(QStringLiteral("true"))),
                 QStringLiteral("Not connected"));
    }

    void testConnectionToRefusedPortIsFalse()
    {
        auto service = makeService();
        const bool answered = run(service->testConnection({.host = QStringLiteral("127.0.0.1"),
                                                           .port = freePort(),
                                                           .username = QStringLiteral("nobody"),
                                                           .password = QStringLiteral("pw")}));
        QVERIFY(!answered);
        QVERIFY(!service->isConnected());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
        QCOMPARE(failureOf(service->executeCommand(QStringLiteral("true"))),
                 QStringLiteral("Not connected"));
    }

    // A peer that accepts TCP but never speaks SSH must not keep connect() waiting forever.
    void silentServerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto service = makeService(std::chrono::seconds(1));
        const QString message = failureOf(service->connect({.host = QStringLiteral("127.0.0.1"),
                                                            .port = silent.serverPort(),
                                                            .username = QStringLiteral("nobody"),
                                                            .password = QStringLiteral("pw")}));
        QVERIFY2(message.startsWith(QStringLiteral("Failed to connect: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("imeout"), Qt::CaseInsensitive)
                     || message.contains(QStringLiteral("timed out")),
                 qPrintable(message));
        QCOMPARE(service->connectionStatus(), Status::error);
    }

    // Dropping the service while it waits for a silent peer ends the attempt at once instead
    // of holding the caller for the whole (here very long) time-out.
    void destroyingTheServiceAbortsAPendingConnect()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QSignalSpy accepted(&silent, &QTcpServer::newConnection);
        auto service = makeService(std::chrono::seconds(3600));
        auto task = service->connect({.host = QStringLiteral("127.0.0.1"),
                                      .port = silent.serverPort(),
                                      .username = QStringLiteral("nobody"),
                                      .password = QStringLiteral("pw")});
        QVERIFY(accepted.wait());
        QCOMPARE(service->connectionStatus(), Status::connecting);
        service.reset();
        const QString message = failureOf(std::move(task));
        QVERIFY2(message.startsWith(QStringLiteral("Failed to connect: ")), qPrintable(message));
    }

    void disconnectWithoutConnectionEndsDisconnected()
    {
        auto service = makeService();
        run(service->disconnect());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
        QVERIFY(!service->isConnected());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshServiceOffline)
#include "tst_ssh_service_offline.moc"
