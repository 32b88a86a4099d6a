// Uploading deployment scripts to the test sshd: what lands in /tmp, with which owner and mode,
// and what happens when something is already there.
#include "core/scripts/deploy_script.h"
#include "core/scripts/script_template_model.h"
#include "core/scripts/ssh_script_uploader.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace corvane::core;
using namespace corvane::test;

class TestScriptUpload final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    std::unique_ptr<LocalData> m_data;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    ServerModel m_server;
    std::unique_ptr<SshScriptUploader> m_uploader;
    int m_connections = 0;
    QString m_path;

    SSHService *makeService()
    {
        return new SSHService(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
    }

    // What the login user sees at the path, through a connection of the test's own.
    QString remote(const QString &command)
    {
        std::unique_ptr<SSHService> ssh(makeService());
        awaitTask(ssh->connect({.host = m_servers->sshHost(),
                                .port = m_servers->sshPort(),
                                .username = m_servers->sshUser(),
                                .password = m_servers->sshPassword()}));
        const CommandResult result = awaitTask(ssh->runCommand(command));
        awaitTask(ssh->disconnect());
        return result.output;
    }

    QString describe()
    {
        return remote(QStringLiteral("stat -c '%a %U %F' ") + deployscript::shellQuoted(m_path))
            .trimmed();
    }

    void upload(const QByteArray &content, bool *connected = nullptr)
    {
        awaitTask(m_uploader->upload(m_server, m_path, content, [connected] {
            if (connected)
                *connected = true;
        }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        m_data = std::make_unique<LocalData>();
        m_server = m_data->saveTestServer(*m_servers, m_servers->sshPassword());
        m_uploader = std::make_unique<SshScriptUploader>(*m_data->vault, [this] {
            ++m_connections;
            return std::unique_ptr<SSHService>(makeService());
        });
    }

    void init()
    {
        m_path
            = deployscript::remotePath(QStringLiteral("corvane test %1 %2")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(QString::fromLatin1(QTest::currentTestFunction())));
        QFile::remove(m_path);
        m_connections = 0;
    }

    void cleanup() { QFile::remove(m_path); }

    void uploadedScriptIsPrivateAndRuns()
    {
        const QByteArray script = "#!/bin/bash\necho \"h\xc3\xa9llo \xe2\x9c\x93 $(id -un)\"\n";
        bool connected = false;
        upload(script, &connected);
        QVERIFY(connected);
        QCOMPARE(m_connections, 1);
        QCOMPARE(describe(), QStringLiteral("700 %1 regular file").arg(m_servers->sshUser()));
        QCOMPARE(remote(QStringLiteral("cat ") + deployscript::shellQuoted(m_path)).toUtf8(),
                 script);
        QCOMPARE(remote(deployscript::runCommand(m_path)),
                 QStringLiteral("héllo ✓ %1\n").arg(m_servers->sshUser()));

        // A second upload replaces the user's own earlier file, on a connection of its own.
        upload("#!/bin/bash\necho second\n");
        QCOMPARE(m_connections, 2);
        QCOMPARE(remote(deployscript::runCommand(m_path)), QStringLiteral("second\n"));
        QCOMPARE(describe(), QStringLiteral("700 %1 regular file").arg(m_servers->sshUser()));
    }

    void generatedScriptPassesTheSyntaxCheck()
    {
        ScriptTemplateModel script;
        script.name = QStringLiteral("x$(touch /tmp/pwned-by-name)");
        script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
        script.deployPath = QStringLiteral("/tmp/\"$(touch /tmp/pwned-by-path)\"");
        script.usePm2 = true;
        script.pm2AppName = QStringLiteral("`touch /tmp/pwned-by-pm2`");
        upload(deployscript::generateBashScript(script).toUtf8());
        QCOMPARE(remote(QStringLiteral("bash -n ") + deployscript::shellQuoted(m_path)
                        + QStringLiteral(" && echo ok")),
                 QStringLiteral("ok\n"));
    }

    // The test runs as another user than the login user: what it leaves in /tmp belongs to
    // someone else, as a file of another user would.
    void somebodyElsesFileIsRefused_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("file") << false;
        QTest::newRow("link to a file") << true;
    }

    void somebodyElsesFileIsRefused()
    {
        QFETCH(bool, link);
        const QString target = m_dir.filePath(QStringLiteral("target"));
        QFile planted(link ? target : m_path);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("echo planted\n");
        planted.close();
        QFile::setPermissions(planted.fileName(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                  | QFile::WriteOther | QFile::ReadGroup);
        if (link)
            QVERIFY(QFile::link(target, m_path));
        QVERIFY(QFileInfo(m_path).owner() != m_servers->sshUser());

        QVERIFY_THROWS_EXCEPTION(Failure, upload("#!/bin/bash\necho mine\n"));
        QCOMPARE(m_connections, 1);
        QFile kept(planted.fileName());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("echo planted\n"));
        QCOMPARE(QFileInfo(m_path).isSymLink(), link);
    }

    void failedUploadLeavesNothing()
    {
        m_path = QStringLiteral("/tmp/corvane-missing-folder-%1/x_deploy.sh")
                     .arg(QCoreApplication::applicationPid());
        QVERIFY_THROWS_EXCEPTION(Failure, upload("#!/bin/bash\n"));
        QVERIFY(!QFileInfo::exists(m_path));

        ServerModel wrong = m_server;
        wrong.port = 1;
        bool connected = false;
        QVERIFY_THROWS_EXCEPTION(
            Failure,
            awaitTask(m_uploader->upload(wrong, m_path, "x", [&connected] { connected = true; })));
        QVERIFY(!connected);
    }
};

CORVANE_TEST_MAIN(TestScriptUpload)
#include "tst_script_upload.moc"
