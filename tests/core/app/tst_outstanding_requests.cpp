// Requests awaited through OutstandingRequests: their outcome passes through unchanged, and
// abandoning them (or destroying the set) fails every flow still waiting at once, before the
// event loop turns again, while the late reply is dropped.
#include "core/app/failure.h"
#include "core/app/outstanding_requests.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTest>

#include <memory>

using corvane::core::Failure;
using corvane::core::OutstandingRequests;
using corvane::test::awaitTask;
using corvane::test::failureOf;

namespace {

// A request answered by hand, through its promise, on a later turn of the event loop.
QCoro::Task<int> trackedAnswerOf(QFuture<int> answer)
{
    const int value = co_await answer;
    co_return value;
}

QCoro::Task<void> trackedDoneOf(QFuture<void> answer)
{
    co_await answer;
}

// A flow that awaits a tracked request and notes how it ended.
struct TrackedOutcome
{
    bool done = false;
    int value = 0;
    QString failure;
};

QCoro::Task<void> awaitTracked(OutstandingRequests &requests,
                               QCoro::Task<int> request,
                               std::shared_ptr<TrackedOutcome> outcome)
{
    try {
        auto tracked = requests.track(std::move(request));
        outcome->value = co_await tracked;
    } catch (const Failure &failure) {
        outcome->failure = failure.message();
    }
    outcome->done = true;
}

} // namespace

class TestOutstandingRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomesPassThrough()
    {
        OutstandingRequests requests;
        QPromise<int> answer;
        answer.start();
        auto tracked = requests.track(trackedAnswerOf(answer.future()));
        answer.addResult(42);
        answer.finish();
        QCOMPARE(awaitTask(std::move(tracked)), 42);

        QPromise<int> refusal;
        refusal.start();
        auto refused = requests.track(trackedAnswerOf(refusal.future()));
        refusal.setException(std::make_exception_ptr(Failure(QStringLiteral("refused"))));
        refusal.finish();
        QCOMPARE(failureOf(std::move(refused)), QStringLiteral("refused"));

        QPromise<void> nothing;
        nothing.start();
        auto empty = requests.track(trackedDoneOf(nothing.future()));
        nothing.finish();
        QCOMPARE(failureOf(std::move(empty)), QString());

        // A request that has ended before it is tracked is not waited for.
        auto settled = requests.track(trackedAnswerOf(QtFuture::makeReadyFuture(7)));
        QVERIFY(settled.isReady());
        QCOMPARE(awaitTask(std::move(settled)), 7);
    }

    void abandoningEndsEveryWaitingFlowAtOnce_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("abandoned") << false;
        QTest::newRow("set destroyed") << true;
    }
    void abandoningEndsEveryWaitingFlowAtOnce()
    {
        QFETCH(bool, destroy);
        auto requests = std::make_unique<OutstandingRequests>();
        QPromise<int> first;
        QPromise<int> second;
        first.start();
        second.start();
        auto one = std::make_shared<TrackedOutcome>();
        auto two = std::make_shared<TrackedOutcome>();
        auto flowOne = awaitTracked(*requests, trackedAnswerOf(first.future()), one);
        auto flowTwo = awaitTracked(*requests, trackedAnswerOf(second.future()), two);
        QTest::qWait(10);
        QVERIFY(!one->done);
        QVERIFY(!two->done);

        if (destroy)
            requests.reset();
        else
            requests->abandon(QStringLiteral("The page was left"));
        // Before any turn of the event loop.
        QVERIFY(one->done);
        QVERIFY(two->done);
        QCOMPARE(one->failure,
                 destroy ? QStringLiteral("The request was abandoned")
                         : QStringLiteral("The page was left"));
        QCOMPARE(two->failure, one->failure);

        // The replies that come later find nobody waiting.
        first.addResult(1);
        first.finish();
        second.setException(std::make_exception_ptr(Failure(QStringLiteral("late"))));
        second.finish();
        QTest::qWait(10);
        QCOMPARE(one->value, 0);
        QCOMPARE(two->failure, one->failure);
        QVERIFY(flowOne.isReady());
        QVERIFY(flowTwo.isReady());

        // Requests tracked after abandoning run as usual.
        if (!destroy) {
            QPromise<int> later;
            later.start();
            auto tracked = requests->track(trackedAnswerOf(later.future()));
            later.addResult(3);
            later.finish();
            QCOMPARE(awaitTask(std::move(tracked)), 3);
        }
    }
};

CORVANE_TEST_MAIN(TestOutstandingRequests)
#include "tst_outstanding_requests.moc"
