// Uploading deployment scripts to the test sshd: what lands in the login user's private
// folder, with which owner and mode, and what happens when something is already there.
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
#include <QFileInfo>
#include <QTest>

using namespace corvane::core;
using namespace corvane::test;

// Every test reads the server and its remote state through remote(), which opens its own login.
// init gives each test function a fresh path and clears whatever is left there. The fields set in
// initTestCase are shared by all tests.
class TestScriptUpload final : public QObject
{
    Q_OBJECT

private:
    // initTestCase fills this from TestServers::load. Every remote check and the saved server take
    // their host, port, user and password from it.
    std::optional<TestServers> m_servers;
    std::unique_ptr<LocalData> m_data;
    // Passed, with the servers' known hosts file, to privateSettings for every service built here,
    // both the test's own and the uploader's.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    ServerModel m_server;
    std::unique_ptr<SshScriptUploader> m_uploader;
    // Incremented by the uploader's factory each time it asks for a service. remote() calls
    // makeService directly, so its connections are never counted here.
    int m_connections = 0;
    // Set by init for each test function and always starts with "~/". failedUploadLeavesNothing
    // replaces it with a /proc path, which cleanup then skips.
    QString m_path;

    // The caller owns the returned service. remote() and the uploader's factory each wrap it in a
    // unique_ptr at once.
    SSHService *makeService()
    {
        return new SSHService(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
    }

    // What the login user sees at the path, through a connection of the test's own.
    QString remote(const QString &command)
    {
        // A fresh login for every check means nothing the uploader did on its own connection can
        // hide or change what a separate session sees.
        std::unique_ptr<SSHService> ssh(makeService());
        awaitTask(ssh->connect({.host = m_servers->sshHost(),
                                .port = m_servers->sshPort(),
                                .username = m_servers->sshUser(),
                                .password = m_servers->sshPassword()}));
        // Only the output is handed back and the exit status is dropped, so a failing command
        // yields whatever it printed, possibly an empty string.
        const CommandResult result = awaitTask(ssh->runCommand(command));
        awaitTask(ssh->disconnect());
        return result.output;
    }

    // A path of the home folder as one word of the remote shell.
    static QString word(const QString &path)
    {
        // The path must begin with "~/". mid(2) drops that prefix and quotes the rest, so the
        // tilde stays outside the quotes where the shell still expands it. For "~/a b", that is
        // "~/" followed by the quoted "a b".
        return QStringLiteral("~/") + deployscript::shellQuoted(path.mid(2));
    }

    QString describe(const QString &path)
    {
        // The stat format prints the octal mode, the owner and the file type, for example "700
        // user regular file". trimmed drops the newline so whole lines can be compared.
        return remote(QStringLiteral("stat -c '%a %U %F' ") + word(path)).trimmed();
    }
    QString describe() { return describe(m_path); }
    QString folder() const { return QString::fromUtf16(deployscript::remoteFolder); }

    // connected is left untouched unless the uploader calls the callback. A null pointer means the
    // caller does not check whether a connection was made.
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
        // Turns a throwing load into a test failure instead of an exception escaping the test
        // case.
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        m_data = std::make_unique<LocalData>();
        m_server = m_data->saveTestServer(*m_servers, m_servers->sshPassword());
        // Counting here is how the tests prove that each upload builds exactly one service.
        m_uploader = std::make_unique<SshScriptUploader>(*m_data->vault, [this] {
            ++m_connections;
            return std::unique_ptr<SSHService>(makeService());
        });
    }

    void init()
    {
        // The name holds the process id and the test function, so parallel runs and different
        // tests never share a path. The check below ensures the path lies in the scripts folder.
        m_path
            = deployscript::remotePath(QStringLiteral("corvane test %1 %2")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(QString::fromLatin1(QTest::currentTestFunction())));
        QVERIFY(m_path.startsWith(folder() + QLatin1Char('/')));
        // Clears leftovers from an earlier, aborted run. The counter is zeroed afterwards so the
        // previous test's uploads are not counted.
        remote(QStringLiteral("rm -rf ") + word(m_path));
        m_connections = 0;
    }

    void cleanup()
    {
        // Only home paths are removed, which keeps the /proc path of failedUploadLeavesNothing out
        // of the rm.
        if (m_path.startsWith(QLatin1String("~/")))
            remote(QStringLiteral("rm -rf ") + word(m_path));
    }

    void uploadedScriptIsPrivateAndRuns()
    {
        // The é and ✓ bytes check that content arrives byte for byte and that output is decoded as
        // UTF-8.
        const QByteArray script = "#!/bin/bash\necho \"h\xc3\xa9llo \xe2\x9c\x93 $(id -un)\"\n";
        bool connected = false;
        upload(script, &connected);
        QVERIFY(connected);
        QCOMPARE(m_connections, 1);
        QCOMPARE(describe(), QStringLiteral("700 %1 regular file").arg(m_servers->sshUser()));
        QCOMPARE(describe(folder()), QStringLiteral("700 %1 directory").arg(m_servers->sshUser()));
        // Compared as bytes against the exact script that was sent.
        QCOMPARE(remote(QStringLiteral("cat ") + word(m_path)).toUtf8(), script);
        // The command as it is shown, copied and saved, run as a shortcut would run it.
        QVERIFY(!deployscript::runCommand(m_path).contains(QLatin1Char('\'')));
        QCOMPARE(remote(deployscript::runCommand(m_path)),
                 QStringLiteral("héllo ✓ %1\n").arg(m_servers->sshUser()));

        // A second upload replaces the user's own earlier file, on a connection of its own.
        upload("#!/bin/bash\necho second\n");
        // A count of 2 after two uploads shows the second one did not reuse the first connection.
        QCOMPARE(m_connections, 2);
        QCOMPARE(remote(deployscript::runCommand(m_path)), QStringLiteral("second\n"));
        QCOMPARE(describe(), QStringLiteral("700 %1 regular file").arg(m_servers->sshUser()));
    }

    void generatedScriptPassesTheSyntaxCheck()
    {
        ScriptTemplateModel script;
        // The name, deploy path and pm2 name carry command substitutions and backticks. bash -n
        // only parses the script, so nothing runs, and the check passes only if these values leave
        // the generated script well formed.
        script.name = QStringLiteral("x$(touch /tmp/pwned-by-name)");
        script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
        script.deployPath = QStringLiteral("/tmp/\"$(touch /tmp/pwned-by-path)\"");
        script.usePm2 = true;
        script.pm2AppName = QStringLiteral("`touch /tmp/pwned-by-pm2`");
        upload(deployscript::generateBashScript(script).toUtf8());
        QCOMPARE(remote(QStringLiteral("bash -n ") + word(m_path) + QStringLiteral(" && echo ok")),
                 QStringLiteral("ok\n"));
    }

    // A folder left open by someone or something else is closed before the file goes in.
    void existingFolderIsMadePrivate()
    {
        // The folder is first opened to mode 777, and that state is asserted before the upload.
        remote(QStringLiteral("mkdir -p ") + word(folder()) + QStringLiteral(" && chmod 777 ")
               + word(folder()));
        QCOMPARE(describe(folder()), QStringLiteral("777 %1 directory").arg(m_servers->sshUser()));
        upload("#!/bin/bash\necho mine\n");
        QCOMPARE(describe(folder()), QStringLiteral("700 %1 directory").arg(m_servers->sshUser()));
        QCOMPARE(remote(deployscript::runCommand(m_path)), QStringLiteral("mine\n"));
    }

    // A link at the path goes, and the file it led to keeps its content.
    void linkAtThePathIsReplacedNotWrittenThrough()
    {
        const QString target
            = QStringLiteral("~/corvane-upload-target-%1").arg(QCoreApplication::applicationPid());
        // The link target sits outside the scripts folder, so it survives the upload and its
        // content can be checked afterwards.
        remote(QStringLiteral("mkdir -p ") + word(folder()) + QStringLiteral(" && echo kept > ")
               + word(target) + QStringLiteral(" && ln -s ") + word(target) + QLatin1Char(' ')
               + word(m_path));
        // stat reports links as 777 on Linux, which is why this expected mode differs from the one
        // after the upload.
        QCOMPARE(describe(), QStringLiteral("777 %1 symbolic link").arg(m_servers->sshUser()));
        upload("#!/bin/bash\necho mine\n");
        QCOMPARE(describe(), QStringLiteral("700 %1 regular file").arg(m_servers->sshUser()));
        // The target is removed here because cleanup only deletes m_path.
        QCOMPARE(remote(QStringLiteral("cat ") + word(target) + QStringLiteral(" && rm ")
                        + word(target)),
                 QStringLiteral("kept\n"));
    }

    // What cannot be removed is never written into.
    void pathThatCannotBeReplacedIsRefused()
    {
        // A non-empty directory at the path cannot be replaced by a file.
        remote(QStringLiteral("mkdir -p ") + word(m_path + QStringLiteral("/inside")));
        QVERIFY_THROWS_EXCEPTION(Failure, upload("#!/bin/bash\necho mine\n"));
        // The refused upload still used exactly one connection, with no retry.
        QCOMPARE(m_connections, 1);
        QCOMPARE(remote(QStringLiteral("test -d ") + word(m_path + QStringLiteral("/inside"))
                        + QStringLiteral(" && echo there")),
                 QStringLiteral("there\n"));
    }

    void failedUploadLeavesNothing()
    {
        // A folder nobody can create.
        m_path = QStringLiteral("/proc/corvane-missing-folder-%1/x_deploy.sh")
                     .arg(QCoreApplication::applicationPid());
        // QFileInfo::exists looks at the local file system, so this checks that nothing was
        // created under that path on this machine.
        QVERIFY_THROWS_EXCEPTION(Failure, upload("#!/bin/bash\n"));
        QVERIFY(!QFileInfo::exists(m_path));

        ServerModel wrong = m_server;
        // Connecting to port 1 is expected to fail. The upload must throw without ever calling the
        // connected callback.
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
