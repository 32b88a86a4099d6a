/*
 * Checks that AppConfig::load takes the assistant endpoint from the [ai] section of a key=value
 * file or from the environment, with the environment winning, and takes the token from the
 * environment. Each row writes its file into a fresh temporary folder, builds its own environment
 * and compares both settings after loading.
 */
#include "core/app/app_config.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using corvane::core::AppConfig;

class TestAppConfig final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assistantSettingsComeFromFileOrEnvironment_data();
    void assistantSettingsComeFromFileOrEnvironment();
};

void TestAppConfig::assistantSettingsComeFromFileOrEnvironment_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("token");

    const QString fromFile = QStringLiteral("https://chat.example.com/v1/chat/completions");
    const QString fromEnv = QStringLiteral("http://127.0.0.1:8080/v1/chat/completions");
    // No file and no variables: both settings come back empty.
    QTest::newRow("nothing: library only")
        << QByteArray() << QStringList() << QString() << QString();
    QTest::newRow("endpoint from the file") << ("[ai]\nendpoint_url=" + fromFile.toUtf8() + "\n")
                                            << QStringList() << fromFile << QString();
    QTest::newRow("environment over the file")
        << ("[ai]\nendpoint_url=" + fromFile.toUtf8() + "\n")
        << QStringList{QStringLiteral("CORVANE_AI_ENDPOINT=") + fromEnv,
                       QStringLiteral("CORVANE_AI_TOKEN=env-token")}
        << fromEnv << QStringLiteral("env-token");
    // A secret written into the file in the clear is not taken.
    QTest::newRow("token in the file ignored")
        << ("[ai]\nendpoint_url=" + fromFile.toUtf8() + "\ntoken=file-token\napi_token=x\n")
        << QStringList() << fromFile << QString();
}

void TestAppConfig::assistantSettingsComeFromFileOrEnvironment()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, environment);
    QFETCH(QString, endpoint);
    QFETCH(QString, token);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.conf"));
    // An empty column writes no file, so load is given a path that does not exist.
    if (!file.isEmpty()) {
        QFile conf(path);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(file);
    }
    // Built empty rather than from the running process, so variables set where the tests run
    // cannot leak in.
    QProcessEnvironment env;
    for (const QString &entry : std::as_const(environment))
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));

    const AppConfig config = AppConfig::load(path, env);
    QCOMPARE(config.aiEndpointUrl, QUrl(endpoint));
    QCOMPARE(config.aiToken, token);
}

CORVANE_TEST_MAIN(TestAppConfig)
#include "tst_app_config.moc"
