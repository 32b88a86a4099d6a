#include "support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program twice on one data folder, offscreen.
class TestSecondCopy final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyRaisesTheFirstAndLeaves();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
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
    // The running copy, which holds the secrets in memory, writes no core file.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(first.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    const QString limitsText = QString::fromLatin1(limits.readAll());
    QVERIFY2(QRegularExpression(QStringLiteral("Max core file size\\s+0\\s+0\\s"))
                 .match(limitsText)
                 .hasMatch(),
             qPrintable(limitsText));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(CORVANE_BINARY),
                 {QStringLiteral("--open"), QStringLiteral("terminal"), QStringLiteral("web 1")});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The first copy was asked to come forward and is still running.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += first.readAll()).contains("asked to come to the front"),
                             10000);
    QCOMPARE(first.state(), QProcess::Running);
}

void TestSecondCopy::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("--open <terminal|files|");
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QByteArray("Corvane " CORVANE_VERSION "\n");
    QTest::newRow("unknown page") << QStringList{"--open", "shell", "web"} << 2
                                  << QByteArray("Unknown page \"shell\"");
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 2 << QByteArray("Try 'corvane --help'");
}

// A console or a launcher without a display still gets the help and the version, and
// arguments that cannot be followed end the program with an error before any window.
void TestSecondCopy::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Without the offscreen platform, a window would need a display that is not there.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (exitCode == 0)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(CORVANE_BINARY), arguments);
    QVERIFY(program.waitForFinished(15000));
    const QByteArray printed = program.readAll();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY2(printed.contains(output), printed.constData());
    // Nothing was started on the data folder.
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("data/Corvane/corvane.lock"))));
}

CORVANE_TEST_MAIN(TestSecondCopy)
#include "tst_second_copy.moc"
