#include "core/app/single_instance.h"
#include "support/test_main.h"

#include "support/await_task.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using Outcome = SingleInstance::Outcome;

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyIsRefusedAndReachesTheFirst();
    void folderIsFreeAgainOnceTheFirstQuits();
    void lockOfADeadCopyIsTakenOver();
    void otherFoldersDoNotMeet();
};

void TestSingleInstance::secondCopyIsRefusedAndReachesTheFirst()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Corvane"));
    SingleInstance first(data);
    QCOMPARE(first.acquire(), Outcome::first);
    QVERIFY(QFile::exists(data + QStringLiteral("/corvane.lock")));
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    // The same folder written another way is still the same folder.
    SingleInstance second(data + QStringLiteral("/../Corvane/"));
    QCOMPARE(second.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(second.activateRunning()));
    QVERIFY(activations.wait(5000));
    QCOMPARE(activations.count(), 1);

    // Each later start asks again.
    SingleInstance third(data);
    QCOMPARE(third.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(third.activateRunning()));
    QTRY_COMPARE(activations.count(), 2);
    // The first one still holds the folder.
    QCOMPARE(first.acquire(), Outcome::first);
}

void TestSingleInstance::folderIsFreeAgainOnceTheFirstQuits()
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    QCOMPARE(first->acquire(), Outcome::first);
    first.reset();

    SingleInstance next(dir.path());
    QCOMPARE(next.acquire(), Outcome::first);
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    SingleInstance later(dir.path());
    QCOMPARE(later.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(later.activateRunning()));
    QVERIFY(activations.wait(5000));
}

// A copy that crashed leaves its lock file and its socket behind; the next start takes both
// over instead of waiting for a copy that is gone.
void TestSingleInstance::lockOfADeadCopyIsTakenOver()
{
    QTemporaryDir dir;
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(dir.filePath(QStringLiteral("corvane.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8()
               + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    QLocalServer leftOver;
    QVERIFY(leftOver.listen(SingleInstance::serverNameFor(dir.path())));

    SingleInstance next(dir.path());
    QCOMPARE(next.acquire(), Outcome::first);
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    SingleInstance later(dir.path());
    QCOMPARE(later.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(later.activateRunning()));
    QVERIFY(activations.wait(5000));
}

void TestSingleInstance::otherFoldersDoNotMeet()
{
    QTemporaryDir one;
    QTemporaryDir two;
    QVERIFY(SingleInstance::serverNameFor(one.path()) != SingleInstance::serverNameFor(two.path()));
    SingleInstance first(one.path());
    SingleInstance second(two.path());
    QCOMPARE(first.acquire(), Outcome::first);
    QCOMPARE(second.acquire(), Outcome::first);
}

CORVANE_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
