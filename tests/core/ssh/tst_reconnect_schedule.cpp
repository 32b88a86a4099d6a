// The waits between attempts to reach a server again: doubling from the first up to a ceiling
// that repeats, and starting over after a success.
#include "core/ssh/reconnect_schedule.h"
#include "support/test_main.h"

#include <QTest>

using corvane::core::ReconnectSchedule;
using std::chrono::seconds;

namespace corvane::test {

class TestReconnectSchedule final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsDoubleUpToTheCeiling_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("default") << 1 << 30 << QList<int>{1, 2, 4, 8, 16, 30, 30, 30, 30};
        // With first 3 and ceiling 10, doubling gives 3, then 6, then 12, which is capped to 10
        // and repeats from then on.
        QTest::newRow("ceiling between doublings") << 3 << 10 << QList<int>{3, 6, 10, 10};
        // A ceiling below the first wait does not shorten that wait: every wait stays at the
        // first.
        QTest::newRow("ceiling below the first wait") << 5 << 2 << QList<int>{5, 5, 5};
        // An attempt at once after every failure would hammer the server.
        QTest::newRow("no wait at all becomes a second") << 0 << 4 << QList<int>{1, 2, 4, 4};
    }

    void waitsDoubleUpToTheCeiling()
    {
        QFETCH(int, first);
        QFETCH(int, ceiling);
        QFETCH(QList<int>, waits);
        ReconnectSchedule schedule{seconds(first), seconds(ceiling)};
        QList<int> given;
        for (qsizetype i = 0; i < waits.size(); ++i)
            given.append(int(schedule.next().count()));
        QCOMPARE(given, waits);
        QCOMPARE(schedule.attempts(), waits.size());
    }

    void defaultScheduleMatchesTheDocumentedOne()
    {
        ReconnectSchedule schedule;
        QList<int> given;
        for (int i = 0; i < 7; ++i)
            given.append(int(schedule.next().count()));
        // The default schedule starts at one second and stops doubling at thirty, which then
        // repeats.
        QCOMPARE(given, (QList<int>{1, 2, 4, 8, 16, 30, 30}));
    }

    void resetStartsOverFromTheFirstWait()
    {
        ReconnectSchedule schedule;
        // Six calls reach the ceiling through 1, 2, 4, 8, 16 and 30, so the seventh call repeats
        // 30.
        for (int i = 0; i < 6; ++i)
            schedule.next();
        QCOMPARE(schedule.next(), seconds(30));
        // reset clears the attempt count as well as the doubling, so the next wait is the first
        // one again.
        schedule.reset();
        QCOMPARE(schedule.attempts(), 0);
        QCOMPARE(schedule.next(), seconds(1));
        QCOMPARE(schedule.next(), seconds(2));
        QCOMPARE(schedule.attempts(), 2);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestReconnectSchedule)
#include "tst_reconnect_schedule.moc"
