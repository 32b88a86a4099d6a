// The readers of the monitoring sampler on canned command output: the exact commands, number
// parsing, the uptime and load-average texts, the CPU fallback and the network counters.
#include "core/monitoring/canned_session.h"
#include "core/monitoring/stats_readers.h"
#include "support/await_task.h"

#include <QTest>

using corvane::core::StatsReaders;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace corvane::test {

class TestStatsReaders final : public QObject
{
    Q_OBJECT

private:
    static QDateTime fixedTime() { return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3)); }

    static StatsReaders::NetworkCounters counters(const std::shared_ptr<CannedSession> &session)
    {
        return awaitTask(StatsReaders::networkCounters(session, [] { return fixedTime(); }));
    }

private Q_SLOTS:
    // The commands go to servers as they are; a changed quote or field breaks every figure.
    void commandsAreSentVerbatim_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cpu") << StatsReaders::cpuCommand
                             << "top -bn1 | grep 'Cpu(s)' | awk '{print $2}' | cut -d'%' -f1";
        QTest::newRow("cpu fallback")
            << StatsReaders::cpuFallbackCommand
            << "grep 'cpu ' /proc/stat | awk '{usage=($2+$4)*100/($2+$4+$5)} END {print usage}'";
        QTest::newRow("memory") << StatsReaders::memoryCommand
                                << "free | grep Mem | awk '{print ($3/$2) * 100.0}'";
        QTest::newRow("disk") << StatsReaders::diskCommand
                              << "df -h / | awk 'NR==2 {print $5}' | sed 's/%//'";
        QTest::newRow("uptime") << StatsReaders::uptimeCommand << "uptime -p";
        QTest::newRow("load average")
            << StatsReaders::loadAverageCommand << "uptime | awk -F'load average:' '{print $2}'";
        QTest::newRow("interfaces")
            << StatsReaders::interfacesCommand << "ls /sys/class/net | grep -v lo";
        QTest::newRow("rx bytes") << StatsReaders::rxBytesCommand(QStringLiteral("ens3"))
                                  << "cat /sys/class/net/ens3/statistics/rx_bytes";
        QTest::newRow("tx bytes") << StatsReaders::txBytesCommand(QStringLiteral("ens3"))
                                  << "cat /sys/class/net/ens3/statistics/tx_bytes";
    }

    void commandsAreSentVerbatim()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void parsesNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal") << "42.5" << 42.5;
        QTest::newRow("surrounded by white space") << "  7.25\n" << 7.25;
        QTest::newRow("integer") << "71" << 71.0;
        QTest::newRow("exponent") << "1.5e2" << 150.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("words") << "top: command not found" << 0.0;
        QTest::newRow("trailing unit") << "45%" << 0.0;
        QTest::newRow("decimal comma") << "1,5" << 0.0;
        QTest::newRow("awk division by zero") << "-nan" << 0.0;
        QTest::newRow("infinity") << "inf" << 0.0;
    }

    void parsesNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(StatsReaders::parseNumber(text), expected);
    }

    void readsUptime_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("days and hours") << "up 2 days, 3 hours\n"
                                        << "2 days, 3 hours";
        QTest::newRow("minutes") << "up 5 minutes"
                                 << "5 minutes";
        QTest::newRow("every occurrence") << "up 1 week, up 2 days"
                                          << "1 week, 2 days";
        QTest::newRow("inside a word") << "up 3 hours, setup 1 minute"
                                       << "3 hours, set1 minute";
        QTest::newRow("empty") << ""
                               << "";
    }

    void readsUptime()
    {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->reply(StatsReaders::uptimeCommand, output);
        QCOMPARE(awaitTask(StatsReaders::uptime(session)), expected);
    }

    void readsLoadAverage_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("three numbers") << " 0.52, 0.58, 0.59\n" << QList<double>{0.52, 0.58, 0.59};
        QTest::newRow("two numbers") << " 1.50, 2.25" << QList<double>{1.5, 2.25, 0};
        QTest::newRow("none") << "" << QList<double>{0, 0, 0};
        QTest::newRow("unparsable piece") << "x, 3.0, y" << QList<double>{0, 3.0, 0};
        QTest::newRow("more than three") << "1, 2, 3, 4" << QList<double>{1, 2, 3};
    }

    void readsLoadAverage()
    {
        QFETCH(QString, output);
        QFETCH(QList<double>, expected);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->reply(StatsReaders::loadAverageCommand, output);
        const auto load = awaitTask(StatsReaders::loadAverage(session));
        QCOMPARE((QList<double>{load.load1, load.load5, load.load15}), expected);
    }

    void readsMemoryAndDisk()
    {
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->reply(StatsReaders::memoryCommand, QStringLiteral("63.4125\n"));
        session->reply(StatsReaders::diskCommand, QStringLiteral("bogus\n"));
        QCOMPARE(awaitTask(StatsReaders::memoryUsage(session)), 63.4125);
        QCOMPARE(awaitTask(StatsReaders::diskUsage(session)), 0.0);
        session->fail(StatsReaders::diskCommand);
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(StatsReaders::diskUsage(session)));
    }

    // Only a command that cannot run leads to /proc/stat; output that does not parse is 0.
    void cpuFallsBackOnlyWhenTopCannotRun_data()
    {
        QTest::addColumn<std::optional<QString>>("topOutput"); // none: the command fails
        QTest::addColumn<std::optional<QString>>("fallbackOutput");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("commandsRun");
        QTest::newRow("top answers") << std::optional<QString>(QStringLiteral("12.3\n"))
                                     << std::optional<QString>(QStringLiteral("99")) << 12.3 << 1;
        QTest::newRow("top prints nothing")
            << std::optional<QString>(QString()) << std::optional<QString>(QStringLiteral("99"))
            << 0.0 << 1;
        QTest::newRow("top fails") << std::optional<QString>()
                                   << std::optional<QString>(QStringLiteral("7.5\n")) << 7.5 << 2;
    }

    void cpuFallsBackOnlyWhenTopCannotRun()
    {
        QFETCH(std::optional<QString>, topOutput);
        QFETCH(std::optional<QString>, fallbackOutput);
        QFETCH(double, expected);
        QFETCH(int, commandsRun);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        if (topOutput)
            session->reply(StatsReaders::cpuCommand, *topOutput);
        else
            session->fail(StatsReaders::cpuCommand);
        session->reply(StatsReaders::cpuFallbackCommand, *fallbackOutput);
        QCOMPARE(awaitTask(StatsReaders::cpuUsage(session)), expected);
        QCOMPARE(session->commands.size(), commandsRun);
        QCOMPARE(session->commands.first(), StatsReaders::cpuCommand);
    }

    void cpuFailsWhenBothCommandsFail()
    {
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->fail(StatsReaders::cpuCommand);
        session->fail(StatsReaders::cpuFallbackCommand, QStringLiteral("no /proc"));
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(StatsReaders::cpuUsage(session)));
        QCOMPARE(session->commands,
                 (QStringList{StatsReaders::cpuCommand, StatsReaders::cpuFallbackCommand}));
    }

    void readsCountersOfTheFirstInterface()
    {
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->reply(StatsReaders::interfacesCommand, QStringLiteral("ens3\nwlp2s0\n"));
        session->reply(StatsReaders::rxBytesCommand(QStringLiteral("ens3")),
                       QStringLiteral("123456789\n"));
        session->reply(StatsReaders::txBytesCommand(QStringLiteral("ens3")),
                       QStringLiteral("987654\n"));
        const auto read = counters(session);
        QVERIFY(read.valid);
        QCOMPARE(read.rxBytes, 123456789.0);
        QCOMPARE(read.txBytes, 987654.0);
        QCOMPARE(read.readAt, fixedTime());
        // One after another, after the list.
        QCOMPARE(session->commands,
                 (QStringList{StatsReaders::interfacesCommand,
                              QStringLiteral("cat /sys/class/net/ens3/statistics/rx_bytes"),
                              QStringLiteral("cat /sys/class/net/ens3/statistics/tx_bytes")}));
    }

    // "grep -v lo" drops every name containing "lo"; what is left may be nothing at all.
    void noInterfaceBesidesLoopbackReadsZero()
    {
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->reply(StatsReaders::interfacesCommand, QStringLiteral("\n"));
        const QString missing = QStringLiteral(
            "cat: /sys/class/net//statistics/rx_bytes: No such file or directory\n");
        session->reply(StatsReaders::rxBytesCommand(QString()), missing);
        session->reply(StatsReaders::txBytesCommand(QString()), missing);
        const auto read = counters(session);
        QCOMPARE(StatsReaders::firstInterface(QStringLiteral("\n")), QString());
        QCOMPARE(session->commands.at(1),
                 QStringLiteral("cat /sys/class/net//statistics/rx_bytes"));
        QCOMPARE(read.rxBytes, 0.0);
        QCOMPARE(read.txBytes, 0.0);
    }

    void failingNetworkCommandIsLoggedNotThrown_data()
    {
        QTest::addColumn<int>("failingStep");
        QTest::newRow("interface list") << 0;
        QTest::newRow("rx counter") << 1;
        QTest::newRow("tx counter") << 2;
    }

    void failingNetworkCommandIsLoggedNotThrown()
    {
        QFETCH(int, failingStep);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->answerLikeAServer();
        const QString name = QStringLiteral("eth0");
        const QStringList steps{StatsReaders::interfacesCommand,
                                StatsReaders::rxBytesCommand(name),
                                StatsReaders::txBytesCommand(name)};
        session->fail(steps.at(failingStep), QStringLiteral("channel closed"));
        QTest::ignoreMessage(QtWarningMsg, "Network stats error: Exception: channel closed");
        const auto read = counters(session);
        QVERIFY(!read.valid);
        QCOMPARE(read.rxBytes, 0.0);
        QCOMPARE(read.txBytes, 0.0);
        QCOMPARE(session->commands, steps.mid(0, failingStep + 1));
    }
};

} // namespace corvane::test

QTEST_GUILESS_MAIN(corvane::test::TestStatsReaders)
#include "tst_stats_readers.moc"
