#include "core/app/single_instance.h"
#include "support/test_main.h"

#include "support/await_task.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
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
    void laterCopysArgumentsArriveWhole();
    void strangeMessagesAreIgnored_data();
    void strangeMessagesAreIgnored();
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

// What a later copy was started with reaches the first one unchanged: names with spaces,
// quotes, non-ASCII letters and what looks like another option.
void TestSingleInstance::laterCopysArgumentsArriveWhole()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.acquire(), Outcome::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    const QStringList arguments{QStringLiteral("--open"),
                                QStringLiteral("files"),
                                QStringLiteral("Büro \"main\" --version\nbox")};
    SingleInstance later(dir.path());
    QCOMPARE(later.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(later.activateRunning(arguments)));
    QVERIFY(activations.wait(5000));
    QCOMPARE(activations.first().first().toStringList(), arguments);
}

void TestSingleInstance::strangeMessagesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("other word") << QByteArray("open terminal web\n");
    QTest::newRow("not base64") << QByteArray("activate ***\n");
    QTest::newRow("not an array") << (QByteArray("activate ") + QByteArray("{}").toBase64() + '\n');
    QTest::newRow("not strings") << (QByteArray("activate ") + QByteArray("[1,2]").toBase64()
                                     + '\n');
    QTest::newRow("endless line") << QByteArray(200 * 1024, 'a');
}

// Anything on the socket that is not a later copy's request neither raises the window nor
// reaches the command line.
void TestSingleInstance::strangeMessagesAreIgnored()
{
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.acquire(), Outcome::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    QLocalSocket peer;
    peer.connectToServer(SingleInstance::serverNameFor(dir.path()));
    QVERIFY(peer.waitForConnected(5000));
    peer.write(message);
    // The first copy hangs up once it has seen enough.
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(activations.count(), 0);

    // And still serves a proper request afterwards.
    SingleInstance later(dir.path());
    QCOMPARE(later.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(later.activateRunning()));
    QVERIFY(activations.wait(5000));
}

CORVANE_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
