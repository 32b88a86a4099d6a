/*
 * Checks how CommandModel records are built, stored as JSON, read back and shown as relative
 * times. Each test makes a record with CommandModel::create and a ManualClock, which fixes the
 * record's id and time. It then checks the record's fields, its toJson output and what fromJson
 * rebuilds from that output. Most tests are data-driven: a _data slot adds rows and the matching
 * slot fetches one row per run. relativeTimes calls relativeTime directly against a fixed now,
 * without any record.
 */
#include "core/history/relative_time.h"
#include "core/records/command_model.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Qt Test runs each private slot as one test and feeds a slot named with a _data suffix as that
// test's row table.
class TestCommandRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonKeepsKeysInOrderAndRoundTrips();
    void durationIsStoredInWholeMilliseconds_data();
    void durationIsStoredInWholeMilliseconds();
    void exitStatusDecidesSuccess_data();
    void exitStatusDecidesSuccess();
    void everyKeyIsRequired_data();
    void everyKeyIsRequired();
    void relativeTimes_data();
    void relativeTimes();
    void longOutputIsCut_data();
    void longOutputIsCut();
};

void TestCommandRecords::jsonKeepsKeysInOrderAndRoundTrips()
{
    corvane::test::ManualClock clock;
    // The arguments are, in order, command, duration, output, server id, exit code and clock, as
    // every create call in these tests passes them.
    const CommandModel record = CommandModel::create(QStringLiteral("uptime"),
                                                     12ms,
                                                     QStringLiteral("up 3 days\n"),
                                                     QStringLiteral("42"),
                                                     0,
                                                     clock);
    // ordered_json keeps keys in insertion order, so items() gives the order in which toJson wrote
    // them and the comparison pins that layout.
    const json written = record.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    QCOMPARE(keys,
             (std::vector<std::string>{"id",
                                       "serverId",
                                       "command",
                                       "output",
                                       "executedAt",
                                       "duration",
                                       "exitCode",
                                       "isSuccess"}));
    // The id is the clock's milliseconds since the epoch as decimal text, so records made at one
    // clock reading would get the same id.
    QCOMPARE(written["id"].get<std::string>(), std::to_string(clock.currentMSecsSinceEpoch()));
    QCOMPARE(written["executedAt"].get<std::string>(), std::string("2024-03-15T10:30:00.000"));
    // Comparing against json(12) checks the type as well, so the duration must be a JSON number
    // and not text.
    QVERIFY(written["duration"] == json(12));
    // Going through dump and parse makes fromJson read what a stored file holds. The check relies
    // on CommandModel's equality operator.
    QCOMPARE(CommandModel::fromJson(json::parse(written.dump())), record);
}

// Microseconds are truncated toward zero to whole milliseconds: 1500 gives 1 and 999 gives 0.
void TestCommandRecords::durationIsStoredInWholeMilliseconds_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("1.5 ms") << qint64(1500) << qint64(1);
    QTest::newRow("just under 1 ms") << qint64(999) << qint64(0);
    QTest::newRow("2 s exactly") << qint64(2000000) << qint64(2000);
}

// The same whole-millisecond value must appear in the model, in the JSON and after fromJson.
void TestCommandRecords::durationIsStoredInWholeMilliseconds()
{
    QFETCH(qint64, micros);
    QFETCH(qint64, stored);
    corvane::test::ManualClock clock;
    const CommandModel record = CommandModel::create(QStringLiteral("ls"),
                                                     std::chrono::microseconds(micros),
                                                     QString(),
                                                     QStringLiteral("1"),
                                                     0,
                                                     clock);
    QCOMPARE(record.durationMs(), stored);
    const json written = record.toJson();
    QCOMPARE(written["duration"].get<qint64>(), stored);
    QCOMPARE(CommandModel::fromJson(written).durationMs(), stored);
}

// Only exit code 0 counts as success, and -1 stands for a run that left no status.
void TestCommandRecords::exitStatusDecidesSuccess_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("success");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("no status") << -1 << false;
}

void TestCommandRecords::exitStatusDecidesSuccess()
{
    QFETCH(int, exitCode);
    QFETCH(bool, success);
    corvane::test::ManualClock clock;
    // The command text has no bearing here; isSuccess follows from exitCode alone.
    const CommandModel record = CommandModel::create(
        QStringLiteral("false"), 1ms, QString(), QStringLiteral("1"), exitCode, clock);
    QCOMPARE(record.exitCode, exitCode);
    QCOMPARE(record.isSuccess, success);
    const json written = record.toJson();
    QCOMPARE(written["exitCode"].get<int>(), exitCode);
    QCOMPARE(written["isSuccess"].get<bool>(), success);
}

void TestCommandRecords::everyKeyIsRequired_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key :
         {"id", "serverId", "command", "output", "executedAt", "duration", "exitCode", "isSuccess"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

// Each row removes one key and then gives it the wrong type, and fromJson must throw in both
// cases.
void TestCommandRecords::everyKeyIsRequired()
{
    QFETCH(QString, key);
    corvane::test::ManualClock clock;
    json stored = CommandModel::create(
                      QStringLiteral("ls"), 1ms, QStringLiteral("x"), QStringLiteral("1"), 0, clock)
                      .toJson();
    stored.erase(key.toStdString());
    // nlohmann's exceptions derive from std::exception, so this catches both a missing key and a
    // type error.
    QVERIFY_THROWS_EXCEPTION(std::exception, CommandModel::fromJson(stored));
    // Putting the key back as an array makes this second check test the type, not the key's
    // presence.
    stored[key.toStdString()] = json::array();
    QVERIFY_THROWS_EXCEPTION(std::exception, CommandModel::fromJson(stored));
}

void TestCommandRecords::longOutputIsCut_data()
{
    // The limit is counted in UTF-8 bytes, not in QString characters.
    constexpr qsizetype limit = CommandModel::keptOutputBytes;
    QTest::addColumn<QString>("output");
    // What the record keeps before the marker line; the whole output when nothing is cut.
    QTest::addColumn<QString>("kept");
    // ASCII characters are one byte each, so this string is exactly the limit and is kept
    // unchanged.
    const QString fits(limit, QLatin1Char('a'));
    QTest::newRow("exactly the limit") << fits << fits;
    QTest::newRow("one byte more") << fits + QStringLiteral("b") << fits;
    // A character the limit would split is left out whole.
    const QString before(limit - 1, QLatin1Char('a'));
    // 'é' is two UTF-8 bytes, so the first one would end at limit + 1 bytes and both are dropped.
    QTest::newRow("two-byte character on the limit") << before + QStringLiteral("éé") << before;
    const QString three(limit - 2, QLatin1Char('a'));
    // The emoji is four UTF-8 bytes and a surrogate pair in QString. At limit - 2 bytes it would
    // end at limit + 2, so the cut must not split the pair.
    QTest::newRow("four-byte character on the limit") << three + QStringLiteral("😀 tail") << three;
    // 21846 three-byte characters are 65538 bytes: 21845 of them fit.
    QTest::newRow("all three-byte characters")
        << QString(limit / 3 + 1, QChar(0x65E5)) << QString(limit / 3, QChar(0x65E5));
    // The marker starts a line of its own without adding an empty one.
    const QString lines = QString(limit - 1, QLatin1Char('x')) + QStringLiteral("\n");
    // limit - 1 bytes of 'x' plus the line break make exactly the limit, so the kept text ends
    // with '\n'.
    QTest::newRow("cut after a line break") << lines + QStringLiteral("more") << lines;
    // Megabytes of output, as a command that prints without end leaves.
    QTest::newRow("a mebibyte") << QString(1024 * 1024, QLatin1Char('z'))
                                << QString(limit, QLatin1Char('z'));
}

void TestCommandRecords::longOutputIsCut()
{
    QFETCH(QString, output);
    QFETCH(QString, kept);
    corvane::test::ManualClock clock;
    const CommandModel record
        = CommandModel::create(QStringLiteral("yes"), 1ms, output, QStringLiteral("1"), 0, clock);
    // Equal rows mean nothing was cut, and then no marker is added either.
    if (kept == output) {
        QCOMPARE(record.output, output);
        return;
    }
    const QString separator = kept.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n");
    // The stored output is the kept text, a line break only when the kept text lacks one, and then
    // the marker. This can exceed keptOutputBytes by the marker's length.
    QCOMPARE(record.output, kept + separator + CommandModel::cutMarker);
    QCOMPARE(CommandModel::cutMarker, QStringLiteral("… (output cut at 64 KiB)"));
    QVERIFY(kept.toUtf8().size() <= CommandModel::keptOutputBytes);
    // Nothing of a character is lost or mangled on the way to the store and back.
    QVERIFY(!record.output.contains(QChar::ReplacementCharacter));
    const json stored = json::parse(record.toJson().dump());
    QCOMPARE(CommandModel::fromJson(stored).output, record.output);

    // A record stored whole by an earlier version is cut when it is read.
    json old = record.toJson();
    // toStdString gives UTF-8, so this is the full uncut output as a JSON string, and fromJson
    // must cut it exactly as create does.
    old["output"] = output.toStdString();
    QCOMPARE(CommandModel::fromJson(old).output, record.output);
}

void TestCommandRecords::relativeTimes_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    // Times under 60 s read as "just now", and larger ones are floored to whole minutes, hours or
    // days: 3599 s gives 59m, 90 min gives 1h and 51 h gives 2d.
    QTest::newRow("59 s") << qint64(59) << QStringLiteral("just now");
    QTest::newRow("60 s") << qint64(60) << QStringLiteral("1m ago");
    QTest::newRow("59 min 59 s") << qint64(3599) << QStringLiteral("59m ago");
    QTest::newRow("90 min") << qint64(90 * 60) << QStringLiteral("1h ago");
    QTest::newRow("23 h 59 min") << qint64(24 * 3600 - 60) << QStringLiteral("23h ago");
    QTest::newRow("2 d 3 h") << qint64((2 * 24 + 3) * 3600) << QStringLiteral("2d ago");
    // A negative age is a time after now, and it also reads as "just now".
    QTest::newRow("future") << qint64(-3 * 3600) << QStringLiteral("just now");
}

void TestCommandRecords::relativeTimes()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    // A fixed now keeps the results independent of the real clock.
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 30));
    QCOMPARE(relativeTime(now.addSecs(-secondsAgo), now), text);
}

CORVANE_TEST_MAIN(TestCommandRecords)
#include "tst_command_records.moc"
