/*
 * Tests SingleInstance, which lets one running copy per data folder hold a lock file and a local
 * socket that later copies started on the same folder can find. acquire() reports whether this
 * object became the first copy or found one already running. A later copy then awaits
 * activateRunning with its arguments, and the first copy emits activationRequested with that list.
 * The tests cover path spelling, release on destruction, takeover of a dead copy's lock, malformed
 * socket input, where the socket lives, and refusal of peers whose uid is not trusted, the uid
 * being checked through peerUid.
 */
#include "core/app/peer_credentials.h"
#include "core/app/single_instance.h"
#include "support/test_main.h"

#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void socketLiesInAPrivateFolder_data();
    void socketLiesInAPrivateFolder();
    void copiesOfAnotherUserAreRefused();
    void peerUidIsTheConnectingUser();
};

void TestSingleInstance::secondCopyIsRefusedAndReachesTheFirst()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Corvane"));
    SingleInstance first(data);
    QCOMPARE(first.acquire(), Outcome::first);
    // The lock file sits directly in the data folder.
    QVERIFY(QFile::exists(data + QStringLiteral("/corvane.lock")));
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    // The same folder written another way is still the same folder.
    SingleInstance second(data + QStringLiteral("/../Corvane/"));
    QCOMPARE(second.acquire(), Outcome::alreadyRunning);
    // Awaits the request from a later copy; true means the first copy was reached.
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
    // Destroying the first copy gives the folder up, so the next object on it becomes the first
    // again.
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
    // Runs a program that exits at once, to obtain the pid of a process that has already finished.
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(dir.filePath(QStringLiteral("corvane.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Writes the lock file a crashed copy would leave: pid, program name and host name, one per
    // line, in the layout this test gives them.
    lock.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8()
               + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    QLocalServer leftOver;
    // Holds the socket name with a listener that never answers, like the socket a crashed copy
    // leaves behind.
    QVERIFY(leftOver.listen(SingleInstance::serverNameFor(dir.path())));

    SingleInstance next(dir.path());
    QCOMPARE(next.acquire(), Outcome::first);
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    SingleInstance later(dir.path());
    QCOMPARE(later.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(later.activateRunning()));
    // The later copy's request reaches next, so next now owns the name the leftover listener held.
    QVERIFY(activations.wait(5000));
}

void TestSingleInstance::otherFoldersDoNotMeet()
{
    QTemporaryDir one;
    QTemporaryDir two;
    // Different folders give different socket names, and each first copy acquires its own.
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
    // Each row breaks one part of the form the well-formed requests take here: the word activate,
    // base64 text, a JSON array, strings inside it and a closing newline.
    QTest::newRow("other word") << QByteArray("open terminal web\n");
    QTest::newRow("not base64") << QByteArray("activate ***\n");
    QTest::newRow("not an array") << (QByteArray("activate ") + QByteArray("{}").toBase64() + '\n');
    QTest::newRow("not strings") << (QByteArray("activate ") + QByteArray("[1,2]").toBase64()
                                     + '\n');
    // 200 KiB with no newline, so the line never ends and the first copy has to give up on it
    // rather than keep waiting.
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

void TestSingleInstance::socketLiesInAPrivateFolder_data()
{
    // Octal permission bits for the runtime folder, "missing" for a variable naming a folder that
    // is never created, or a null string to leave the variable unset.
    QTest::addColumn<QString>("runtimeMode"); // how the runtime folder is set up
    QTest::addColumn<bool>("inRuntimeDir");
    QTest::newRow("private runtime folder") << QStringLiteral("0700") << true;
    // Only a folder closed to everyone else counts; a sticky world-writable folder does not.
    QTest::newRow("runtime folder open to all") << QStringLiteral("1777") << false;
    QTest::newRow("runtime folder readable by others") << QStringLiteral("0755") << false;
    QTest::newRow("runtime folder missing") << QStringLiteral("missing") << false;
    QTest::newRow("no runtime folder") << QString() << false;
}

// The socket's name is never in a folder where another user could create it first; without a
// private runtime folder the data folder holds it, closed to others.
void TestSingleInstance::socketLiesInAPrivateFolder()
{
    QFETCH(QString, runtimeMode);
    QFETCH(bool, inRuntimeDir);
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const QString data = dir.filePath(QStringLiteral("data/Corvane"));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // Puts XDG_RUNTIME_DIR back as it was, or unset, even when a failed check returns early, so
    // later tests see the real environment.
    const auto restore = qScopeGuard([&] {
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    });
    // isNull, not isEmpty, tells the no-variable row apart.
    if (runtimeMode.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        if (runtimeMode != QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(runtime));
            // Sets the mode after creating the folder, because mkpath's mode follows the umask;
            // the column text is parsed in base 8.
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), runtimeMode.toUInt(nullptr, 8))
                    == 0);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    const QString name = SingleInstance::serverNameFor(data);
    QVERIFY2(QDir::isAbsolutePath(name), qPrintable(name));
    // The socket's folder is the runtime folder only in the private row, and the data folder in
    // every other row.
    QCOMPARE(QFileInfo(name).absolutePath(), inRuntimeDir ? runtime : data);

    SingleInstance first(data);
    QCOMPARE(first.acquire(), Outcome::first);
    // The socket exists at the computed name once the first copy has acquired.
    QVERIFY(QFileInfo::exists(name));
    QVERIFY(isPrivateFolder(QFileInfo(name).absolutePath()));
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    SingleInstance later(data);
    QCOMPARE(later.acquire(), Outcome::alreadyRunning);
    QVERIFY(corvane::test::awaitTask(later.activateRunning()));
    QVERIFY(activations.wait(5000));
}

// Either side hangs up on a program of another user: a listener that took the name gets no
// arguments, and a stranger's request raises nothing.
void TestSingleInstance::copiesOfAnotherUserAreRefused()
{
    // One above this process's uid, so a check against it fails for every peer the test can
    // create.
    const uid_t stranger = ::geteuid() + 1;
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.acquire(), Outcome::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance suspicious(dir.path());
    // This copy trusts only the stranger, so it refuses the listener it reaches, which runs as
    // this user, from the connecting side.
    suspicious.setTrustedUid(stranger);
    // QTest also fails the test if this warning is never logged.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("belongs to another user")));
    QVERIFY(!corvane::test::awaitTask(suspicious.activateRunning({QStringLiteral("--open")})));

    // The first copy now trusts only the stranger and so refuses requests from this user.
    first.setTrustedUid(stranger);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another user")));
    SingleInstance later(dir.path());
    // Its result is left unchecked; the 200 ms wait gives any wrongful signal time to arrive.
    corvane::test::awaitTask(later.activateRunning());
    QTest::qWait(200);
    QCOMPARE(activations.count(), 0);

    // Once this user is trusted again, the same later object can retry and is accepted.
    first.setTrustedUid(::geteuid());
    QVERIFY(corvane::test::awaitTask(later.activateRunning()));
    QVERIFY(activations.wait(5000));
}

void TestSingleInstance::peerUidIsTheConnectingUser()
{
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Closes both ends even when a QCOMPARE below returns early.
    const auto closePair = qScopeGuard([&pair] {
        ::close(pair[0]);
        ::close(pair[1]);
    });
    // Both ends of a pair this process made report its own effective uid.
    QCOMPARE(peerUid(pair[0]), std::optional<uid_t>(::geteuid()));
    QCOMPARE(peerUid(pair[1]), std::optional<uid_t>(::geteuid()));

    // What is no socket has no peer to trust.
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    QCOMPARE(peerUid(pipeEnds[0]), std::nullopt);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // An invalid descriptor also yields no uid.
    QCOMPARE(peerUid(-1), std::nullopt);
}

CORVANE_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
