// The readers of the monitoring sampler on canned command output: the exact commands, number
// parsing, the uptime and load-average texts, the CPU fallback and the network counters.
#include "core/monitoring/stats_readers.h"
#include "support/await_task.h"
#include "support/canned_session.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QTest>

using corvane::core::StatsReaders;

namespace corvane::test {

// Each slot is run once per row of its matching _data slot, and every test builds its own
// CannedSession marked connected. That way a reader only ever sees the replies set up for it, and
// session->commands records, in order, each command the reader sent.
class TestStatsReaders final : public QObject
{
    Q_OBJECT

private:
    // The ManualClock below returns this moment, so readAt can be compared for exact equality
    // rather than checked against a range.
    static QDateTime fixedTime() { return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3)); }

    static StatsReaders::NetworkCounters counters(const std::shared_ptr<CannedSession> &session)
    {
        // A fresh clock for each call keeps tests independent, and awaitTask blocks until the
        // counters task has produced its value or thrown.
        return awaitTask(
            StatsReaders::networkCounters(session, std::make_shared<ManualClock>(fixedTime())));
    }

private Q_SLOTS:
    // The commands go to servers as they are; a changed quote or field breaks every figure.
    void commandsAreSentVerbatim_data()
    {
        // Each row pairs the reader's constant or built command with the full expected shell text,
        // and the whole strings are compared. Even a changed space inside an awk program fails
        // here.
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
        QTest::newRow("interfaces") << StatsReaders::interfacesCommand << "ls /sys/class/net";
        // The interface name goes into the sysfs path as it stands, with no quoting, so only names
        // that isValidInterfaceName accepts may be passed to these builders.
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

    // parseNumber returns 0.0 both for a real zero and for any text that is not one whole finite
    // number once the surrounding white space is trimmed. It never fails.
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
        // A number followed by a unit is rejected as a whole; it is not read as 45.
        QTest::newRow("trailing unit") << "45%" << 0.0;
        // A comma is not taken as a decimal separator, so "1,5" reads as neither 1.5 nor 1.
        QTest::newRow("decimal comma") << "1,5" << 0.0;
        // The awk fallback prints this when its denominator is zero, and it must come back as 0,
        // not NaN.
        QTest::newRow("awk division by zero") << "-nan" << 0.0;
        QTest::newRow("infinity") << "inf" << 0.0;
    }

    void parsesNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(StatsReaders::parseNumber(text), expected);
    }

    // uptime removes every "up " from the output, wherever it appears, and then trims the result.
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
        // Removal is plain text replacement, not word matching: "setup 1 minute" loses its "up "
        // and becomes "set1 minute".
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
        // reply ties canned output to the exact command string, so the reader must send
        // uptimeCommand unchanged to receive it.
        session->reply(StatsReaders::uptimeCommand, output);
        QCOMPARE(awaitTask(StatsReaders::uptime(session)), expected);
    }

    // The text after "load average:" is split on commas, and the first three pieces are parsed in
    // place, each one on its own.
    void readsLoadAverage_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("three numbers") << " 0.52, 0.58, 0.59\n" << QList<double>{0.52, 0.58, 0.59};
        QTest::newRow("two numbers") << " 1.50, 2.25" << QList<double>{1.5, 2.25, 0};
        QTest::newRow("none") << "" << QList<double>{0, 0, 0};
        // A bad piece becomes 0 in its own position and does not shift the others: "x, 3.0, y"
        // gives {0, 3.0, 0}.
        QTest::newRow("unparsable piece") << "x, 3.0, y" << QList<double>{0, 3.0, 0};
        // Pieces after the third are ignored.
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
        // Putting the three fields in one list lets a single comparison cover all of them, in
        // load1, load5, load15 order.
        QCOMPARE((QList<double>{load.load1, load.load5, load.load15}), expected);
    }

    void readsMemoryAndDisk()
    {
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->reply(StatsReaders::memoryCommand, QStringLiteral("63.4125\n"));
        // Memory and disk simply parse their output. Unparsable output becomes 0.0, but a failing
        // command makes the task throw instead of being turned into 0.
        session->reply(StatsReaders::diskCommand, QStringLiteral("bogus\n"));
        QCOMPARE(awaitTask(StatsReaders::memoryUsage(session)), 63.4125);
        QCOMPARE(awaitTask(StatsReaders::diskUsage(session)), 0.0);
        session->fail(StatsReaders::diskCommand);
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(StatsReaders::diskUsage(session)));
    }

    // A command that cannot run, and output with no number in it, lead to /proc/stat; a real
    // reading of 0 does not.
    void cpuFallsBackWhenTopGivesNoNumber_data()
    {
        QTest::addColumn<std::optional<QString>>("topOutput"); // none: the command fails
        QTest::addColumn<QString>("fallbackOutput");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("commandsRun");
        // Wraps a C string in an engaged optional so that rows can tell "top printed this" from
        // "top failed".
        const auto top = [](const char *text) { return std::optional(QString::fromUtf8(text)); };
        QTest::newRow("top answers") << top("12.3\n") << "99" << 12.3 << 1;
        // parseNumber gives 0.0 for both "0.0" and empty text, yet only the empty case runs the
        // fallback. So the choice rests on whether the text holds a number, not on the parsed
        // value.
        QTest::newRow("top answers 0") << top("0.0\n") << "99" << 0.0 << 1;
        QTest::newRow("top fails") << std::optional<QString>() << "7.5\n" << 7.5 << 2;
        QTest::newRow("top prints nothing") << top("") << "7.5\n" << 7.5 << 2;
        // A shell error message is not a number, so it sends the reader to /proc/stat just as an
        // empty reply does.
        QTest::newRow("top is not installed")
            << top("bash: line 1: top: command not found\n") << "7.5\n"
            << 7.5 << 2;
        // Both commands ran but neither gave a usable number: the result is 0.0, not an exception.
        QTest::newRow("fallback gives no number either") << top("\n") << "-nan" << 0.0 << 2;
    }

    void cpuFallsBackWhenTopGivesNoNumber()
    {
        QFETCH(std::optional<QString>, topOutput);
        QFETCH(QString, fallbackOutput);
        QFETCH(double, expected);
        QFETCH(int, commandsRun);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        if (topOutput)
            session->reply(StatsReaders::cpuCommand, *topOutput);
        else
            session->fail(StatsReaders::cpuCommand);
        session->reply(StatsReaders::cpuFallbackCommand, fallbackOutput);
        QCOMPARE(awaitTask(StatsReaders::cpuUsage(session)), expected);
        // Counting the recorded commands shows whether the fallback ran: 1 means top alone, 2
        // means top then /proc/stat.
        QCOMPARE(session->commands.size(), commandsRun);
        QCOMPARE(session->commands.first(), StatsReaders::cpuCommand);
    }

    // When top yields nothing usable and the fallback command itself fails, the fallback's error
    // reaches the caller instead of being turned into 0.
    void cpuFailsWhenBothCommandsFail_data()
    {
        QTest::addColumn<bool>("topRuns");
        QTest::newRow("top fails") << false;
        QTest::newRow("top prints nothing") << true;
    }

    void cpuFailsWhenBothCommandsFail()
    {
        QFETCH(bool, topRuns);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        if (topRuns)
            session->reply(StatsReaders::cpuCommand, QString());
        else
            session->fail(StatsReaders::cpuCommand);
        session->fail(StatsReaders::cpuFallbackCommand, QStringLiteral("no /proc"));
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(StatsReaders::cpuUsage(session)));
        // Exactly two commands are sent, top and then the fallback, with no retry of either.
        QCOMPARE(session->commands,
                 (QStringList{StatsReaders::cpuCommand, StatsReaders::cpuFallbackCommand}));
    }

    // networkCounters lists the interfaces, takes the first usable one, and then reads rx and then
    // tx. It sends one command at a time, and readAt comes from the clock passed in.
    void readsCountersOfTheFirstInterface()
    {
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        // wlp2s0 is never read; only the first usable name counts.
        session->reply(StatsReaders::interfacesCommand, QStringLiteral("ens3\nwlp2s0\n"));
        session->reply(StatsReaders::rxBytesCommand(QStringLiteral("ens3")),
                       QStringLiteral("123456789\n"));
        session->reply(StatsReaders::txBytesCommand(QStringLiteral("ens3")),
                       QStringLiteral("987654\n"));
        const auto read = counters(session);
        QVERIFY(read.valid);
        // Counters are held as doubles; 123456789 is exactly representable, so exact comparison
        // holds.
        QCOMPARE(read.rxBytes, 123456789.0);
        QCOMPARE(read.txBytes, 987654.0);
        QCOMPARE(read.readAt, fixedTime());
        // One after another, after the list.
        QCOMPARE(session->commands,
                 (QStringList{StatsReaders::interfacesCommand,
                              QStringLiteral("cat /sys/class/net/ens3/statistics/rx_bytes"),
                              QStringLiteral("cat /sys/class/net/ens3/statistics/tx_bytes")}));
    }

    // firstInterface trims each line, skips blank lines and the exact name "lo", and returns the
    // first line left, or empty text when none is left.
    void findsTheFirstInterface_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of several") << "ens3\nwlp2s0\n"
                                          << "ens3";
        QTest::newRow("loopback skipped") << "lo\neth0\n"
                                          << "eth0";
        // Only an exact match of "lo" is skipped, so "wlo1" is kept.
        QTest::newRow("name containing lo kept") << "lo\nwlo1\n"
                                                 << "wlo1";
        QTest::newRow("lo0 is not the loopback name") << "lo0\n"
                                                      << "lo0";
        // The leading empty line is skipped, and the trailing carriage return and spaces are
        // trimmed away.
        QTest::newRow("white space around") << "\n  eth1 \r\n"
                                            << "eth1";
        QTest::newRow("only loopback") << "lo\n"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void findsTheFirstInterface()
    {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        QCOMPARE(StatsReaders::firstInterface(output), expected);
    }

    // Accepted names in these rows use ASCII letters, digits, '-', '.' and '@', up to 15
    // characters long. Shell metacharacters, white space, slashes, quotes and non-ASCII letters
    // are all rejected.
    void checksInterfaceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("eth0") << "eth0" << true;
        QTest::newRow("wlo1") << "wlo1" << true;
        QTest::newRow("bridge") << "br-1a2b" << true;
        QTest::newRow("vlan with dot") << "eth0.100" << true;
        QTest::newRow("veth with at") << "veth1@if2" << true;
        QTest::newRow("15 characters") << "abcdefghijklmno" << true;
        // One character over the 15 allowed is rejected.
        QTest::newRow("16 characters") << "abcdefghijklmnop" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("command separator") << "x;reboot" << false;
        QTest::newRow("command substitution") << "$(id)" << false;
        QTest::newRow("backticks") << "`id`" << false;
        QTest::newRow("pipe") << "a|b" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("slash") << "../x" << false;
        // A dot is allowed inside a name like eth0.100, but "." and ".." alone are rejected, since
        // in the sysfs path they would name the directory itself or its parent.
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("quote") << "a'b" << false;
        QTest::newRow("non-ASCII") << QStringLiteral("ethé") << false;
    }

    void checksInterfaceNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(StatsReaders::isValidInterfaceName(name), valid);
    }

    // A name that is not safe in a command is never sent; the counters are unknown instead.
    void unusableInterfaceNameRunsNoCommand_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::newRow("only loopback") << "lo\n";
        QTest::newRow("nothing") << "";
        // The first non-loopback line is the bad name, and the reader gives up instead of moving
        // on to eth0, leaving the counters invalid.
        QTest::newRow("command in the name") << "x;touch /tmp/owned\neth0\n";
        QTest::newRow("substitution in the name") << "$(reboot)\n";
    }

    void unusableInterfaceNameRunsNoCommand()
    {
        QFETCH(QString, listing);
        auto session = std::make_shared<CannedSession>();
        session->connected = true;
        session->answerLikeAServer();
        session->reply(StatsReaders::interfacesCommand, listing);
        // ignoreMessage also fails the test if the warning never appears, so it is registered only
        // when firstInterface found a name that then gets rejected. An empty listing yields
        // invalid counters without that warning.
        if (!StatsReaders::firstInterface(listing).isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Ignoring the network")));
        const auto read = counters(session);
        QVERIFY(!read.valid);
        QCOMPARE(read.rxBytes, 0.0);
        QCOMPARE(read.txBytes, 0.0);
        // Only the listing is sent; no cat command follows a rejected or missing name.
        QCOMPARE(session->commands, QStringList{StatsReaders::interfacesCommand});
    }

    // A failure at any of the three steps is caught inside networkCounters and logged as a
    // warning. The counters come back invalid and zeroed, and the task does not throw.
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
        // The failure message set here has to appear at the end of the logged warning text.
        session->fail(steps.at(failingStep), QStringLiteral("channel closed"));
        QTest::ignoreMessage(QtWarningMsg, "Network stats error: Exception: channel closed");
        const auto read = counters(session);
        QVERIFY(!read.valid);
        QCOMPARE(read.rxBytes, 0.0);
        QCOMPARE(read.txBytes, 0.0);
        // Commands stop at the failing step: with failingStep 1 the list and rx commands are sent,
        // and tx never is.
        QCOMPARE(session->commands, steps.mid(0, failingStep + 1));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestStatsReaders)
#include "tst_stats_readers.moc"
