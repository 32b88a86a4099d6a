// Bringing a session back: the countdown and its growing waits, success resetting them, the
// "Reconnect now" and "Stop" actions, refusals that are not retried, and leaving the page.
// One second of the countdown lasts a few milliseconds here.
#include "core/ssh/connect_failure.h"
#include "core/ssh/session_reconnector.h"
#include "support/test_main.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

using corvane::core::ConnectFailure;
using corvane::core::Failure;
using corvane::core::SessionReconnector;

namespace corvane::test {

namespace {

using ReconnectState = core::SessionReconnector::State;

constexpr std::chrono::milliseconds reconnectorSecond{15};

// The owner's side: attempts that succeed or fail as scripted (success once the script runs
// out), each taking a moment like a real connect, and a record of what the banner would show.
struct ReconnectRig
{
    enum class Outcome { success, unreachable, loginRefused, hostKeyRefused };

    ReconnectRig()
        : reconnector([this] { return attempt(); })
    {
        reconnector.setSecondLength(reconnectorSecond);
        QObject::connect(&reconnector,
                         &SessionReconnector::stateChanged,
                         &reconnector,
                         [this](ReconnectState state) {
                             if (state == ReconnectState::waiting)
                                 waits.append(reconnector.secondsLeft());
                         });
    }

    QCoro::Task<void> attempt()
    {
        ++attempts;
        const Outcome outcome = script.isEmpty() ? Outcome::success : script.takeFirst();
        auto pause = QCoro::sleepFor(attemptLength);
        co_await pause;
        switch (outcome) {
        case Outcome::success:
            co_return;
        case Outcome::unreachable:
            throw ConnectFailure(ConnectFailure::Stage::transport,
                                 QStringLiteral("Failed to connect: Connection refused"));
        case Outcome::loginRefused:
            throw ConnectFailure(ConnectFailure::Stage::login,
                                 QStringLiteral("Failed to connect: Permission denied"));
        case Outcome::hostKeyRefused:
            throw ConnectFailure(ConnectFailure::Stage::hostKey,
                                 QStringLiteral("Failed to connect: The host key has changed"));
        }
    }

    bool settlesIn(ReconnectState state, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return reconnector.state() == state; }, timeoutMs);
    }

    QList<Outcome> script;
    int attempts = 0;
    std::chrono::milliseconds attemptLength{5};
    QList<int> waits; // the countdown's start at each wait
    SessionReconnector reconnector;
};

using RigOutcome = ReconnectRig::Outcome;

} // namespace

class TestSessionReconnector final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lossCountsDownThenReconnects()
    {
        ReconnectRig rig;
        QSignalSpy reconnected(&rig.reconnector, &SessionReconnector::reconnected);
        QSignalSpy seconds(&rig.reconnector, &SessionReconnector::secondsLeftChanged);
        rig.reconnector.connectionLost(QStringLiteral("The connection to the server was lost"));
        // Shown at once, before any time passes.
        QCOMPARE(rig.reconnector.state(), ReconnectState::waiting);
        QCOMPARE(rig.reconnector.secondsLeft(), 1);
        QCOMPARE(rig.reconnector.reason(), QStringLiteral("The connection to the server was lost"));
        QCOMPARE(rig.attempts, 0);

        QVERIFY(rig.settlesIn(ReconnectState::idle));
        QCOMPARE(rig.attempts, 1);
        QCOMPARE(reconnected.size(), 1);
        QVERIFY(rig.reconnector.reason().isEmpty());
        QCOMPARE(rig.reconnector.secondsLeft(), 0);
        QCOMPARE(seconds.first().first().toInt(), 1);
    }

    // The waits grow while the server stays away, the countdown passes through every second,
    // and a success makes the next loss start from the first wait again.
    void unreachableServerIsRetriedWithGrowingWaits()
    {
        ReconnectRig rig;
        rig.script = {RigOutcome::unreachable, RigOutcome::unreachable, RigOutcome::unreachable};
        QList<int> shown;
        QObject::connect(&rig.reconnector,
                         &SessionReconnector::secondsLeftChanged,
                         &rig.reconnector,
                         [&](int left) {
                             if (left > 0)
                                 shown.append(left);
                         });
        rig.reconnector.connectionLost(QStringLiteral("gone"));
        QVERIFY(QTest::qWaitFor([&] { return rig.attempts == 3; }, 5000));
        QVERIFY(rig.reconnector.reason().contains(QStringLiteral("Connection refused")));
        QVERIFY(rig.settlesIn(ReconnectState::idle, 10000));
        QCOMPARE(rig.attempts, 4);
        QCOMPARE(rig.waits, (QList<int>{1, 2, 4, 8}));
        QCOMPARE(shown, (QList<int>{1, 2, 1, 4, 3, 2, 1, 8, 7, 6, 5, 4, 3, 2, 1}));

        rig.waits.clear();
        rig.reconnector.connectionLost(QStringLiteral("gone again"));
        QCOMPARE(rig.waits, QList<int>{1});
        QVERIFY(rig.settlesIn(ReconnectState::idle));
    }

    void refusalIsShownAndNotRetried_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("login") << int(RigOutcome::loginRefused)
                               << QStringLiteral("Permission denied");
        QTest::newRow("host key") << int(RigOutcome::hostKeyRefused)
                                  << QStringLiteral("The host key has changed");
    }

    void refusalIsShownAndNotRetried()
    {
        QFETCH(int, refusal);
        QFETCH(QString, shown);
        ReconnectRig rig;
        rig.script = {RigOutcome::unreachable, RigOutcome(refusal)};
        rig.reconnector.connectionLost(QStringLiteral("gone"));
        QVERIFY(rig.settlesIn(ReconnectState::failed));
        QCOMPARE(rig.reconnector.reason(),
                 QStringLiteral("Exception: Failed to connect: ") + shown);
        // Long past the next wait: nothing more was tried.
        QTest::qWait(int(reconnectorSecond.count()) * 12);
        QCOMPARE(rig.attempts, 2);
        QCOMPARE(rig.reconnector.state(), ReconnectState::failed);

        // The user may still try again by hand, and then it works.
        rig.reconnector.reconnectNow();
        QVERIFY(rig.settlesIn(ReconnectState::idle));
        QCOMPARE(rig.attempts, 3);
    }

    void reconnectNowSkipsTheCountdown()
    {
        ReconnectRig rig;
        rig.reconnector.setSecondLength(std::chrono::hours(1));
        rig.reconnector.connectionLost(QStringLiteral("gone"));
        QCOMPARE(rig.reconnector.secondsLeft(), 1);
        rig.reconnector.reconnectNow();
        QCOMPARE(rig.reconnector.state(), ReconnectState::reconnecting);
        // A second press while the attempt runs starts no other.
        rig.reconnector.reconnectNow();
        QVERIFY(rig.settlesIn(ReconnectState::idle));
        QCOMPARE(rig.attempts, 1);
    }

    void stopWhileWaitingEndsRetrying()
    {
        ReconnectRig rig;
        QSignalSpy stopped(&rig.reconnector, &SessionReconnector::stopped);
        rig.reconnector.connectionLost(QStringLiteral("gone"));
        rig.reconnector.stop();
        QCOMPARE(rig.reconnector.state(), ReconnectState::stopped);
        QCOMPARE(rig.reconnector.secondsLeft(), 0);
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(rig.reconnector.reason(), QStringLiteral("gone"));
        QTest::qWait(int(reconnectorSecond.count()) * 6);
        QCOMPARE(rig.attempts, 0);
        QCOMPARE(rig.reconnector.state(), ReconnectState::stopped);

        // The way back stays open.
        rig.reconnector.reconnectNow();
        QVERIFY(rig.settlesIn(ReconnectState::idle));
        QCOMPARE(rig.attempts, 1);
    }

    // An attempt that succeeds after the user stopped does not bring the page back behind
    // their back: the owner was told to drop it.
    void stopDuringAnAttemptIgnoresItsOutcome()
    {
        ReconnectRig rig;
        rig.attemptLength = std::chrono::milliseconds(150);
        QSignalSpy reconnected(&rig.reconnector, &SessionReconnector::reconnected);
        QSignalSpy stopped(&rig.reconnector, &SessionReconnector::stopped);
        rig.reconnector.connectionLost(QStringLiteral("gone"));
        QVERIFY(rig.settlesIn(ReconnectState::reconnecting));
        rig.reconnector.stop();
        QCOMPARE(stopped.size(), 1);
        QTest::qWait(300);
        QCOMPARE(rig.reconnector.state(), ReconnectState::stopped);
        QCOMPARE(reconnected.size(), 0);
        QCOMPARE(rig.attempts, 1);
    }

    void cancelForgetsEverything_data()
    {
        QTest::addColumn<ReconnectState>("from");
        QTest::newRow("waiting") << ReconnectState::waiting;
        QTest::newRow("reconnecting") << ReconnectState::reconnecting;
        QTest::newRow("stopped") << ReconnectState::stopped;
    }

    void cancelForgetsEverything()
    {
        QFETCH(ReconnectState, from);
        ReconnectRig rig;
        rig.attemptLength = std::chrono::milliseconds(100);
        QSignalSpy reconnected(&rig.reconnector, &SessionReconnector::reconnected);
        rig.reconnector.connectionLost(QStringLiteral("gone"));
        if (from == ReconnectState::stopped)
            rig.reconnector.stop();
        QVERIFY(rig.settlesIn(from));
        rig.reconnector.cancel();
        QCOMPARE(rig.reconnector.state(), ReconnectState::idle);
        QVERIFY(rig.reconnector.reason().isEmpty());
        QTest::qWait(250);
        QCOMPARE(rig.reconnector.state(), ReconnectState::idle);
        QCOMPARE(reconnected.size(), 0);
        QCOMPARE(rig.attempts, from == ReconnectState::reconnecting ? 1 : 0);
    }

    void lossWhileDownChangesNothing()
    {
        ReconnectRig rig;
        rig.reconnector.setSecondLength(std::chrono::hours(1));
        rig.reconnector.connectionLost(QStringLiteral("first"));
        rig.reconnector.connectionLost(QStringLiteral("second"));
        QCOMPARE(rig.reconnector.reason(), QStringLiteral("first"));
        QCOMPARE(rig.waits, QList<int>{1});
        // Nothing to come back from: the actions do nothing while the session is up.
        ReconnectRig up;
        up.reconnector.reconnectNow();
        up.reconnector.stop();
        QCOMPARE(up.reconnector.state(), ReconnectState::idle);
        QCOMPARE(up.attempts, 0);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSessionReconnector)
#include "tst_session_reconnector.moc"
