#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program twice on one data folder, offscreen.
class TestSecondCopy final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyRaisesTheFirstAndLeaves();
};

void TestSecondCopy::secondCopyRaisesTheFirstAndLeaves()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("corvane.instance.info=true"));
    const QString dataDir = home.filePath(QStringLiteral("data/Corvane"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(CORVANE_BINARY), {});
    QVERIFY(first.waitForStarted());
    const auto stopFirst = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished(10000);
    });
    // The lock file is there once the first copy owns the folder and listens.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataDir + QStringLiteral("/corvane.lock")), 20000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(CORVANE_BINARY), {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The first copy was asked to come forward and is still running.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += first.readAll()).contains("asked to come to the front"),
                             10000);
    QCOMPARE(first.state(), QProcess::Running);
}

CORVANE_TEST_MAIN(TestSecondCopy)
#include "support/test_main.h"
#include "tst_second_copy.moc"
