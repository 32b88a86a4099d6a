#include "core/scripts/deploy_script.h"
#include "core/scripts/script_template_model.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;

// Runs generated scripts for real: bash and git against a bare repository on this machine,
// with npm and pm2 stand-ins first on PATH that log what they were asked to do.
class TestDeployScriptRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deployingTwiceReplacesTheFolder();
    void missingOutputEndsWithStatusOne();

private:
    struct Run
    {
        int exitCode = -1;
        QString output;
    };

    ScriptTemplateModel appTemplate() const;
    Run deploy(const ScriptTemplateModel &script);
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QByteArray pm2Log() const;

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
};

namespace {

bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ReadOwner);
    return true;
}

bool git(const QStringList &arguments, const QString &directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral("git"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("user.name=Test"),
                              QStringLiteral("-c"),
                              QStringLiteral("user.email=test@localhost"),
                              QStringLiteral("-c"),
                              QStringLiteral("init.defaultBranch=main")}
                      + arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

} // namespace

void TestDeployScriptRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work")));
    // npm: "run build" makes a dist folder of two files; pm2 logs its arguments.
    QVERIFY(writeFile(path(QStringLiteral("bin/npm")),
                      "#!/bin/bash\n"
                      "if [ \"$1\" = run ] && [ \"$2\" = build ]; then\n"
                      "  mkdir -p dist/assets && echo built > dist/index.js && echo a > "
                      "dist/assets/a.css\n"
                      "fi\n",
                      true));
    QVERIFY(writeFile(path(QStringLiteral("bin/pm2")),
                      "#!/bin/bash\necho \"$*\" >> \"$PM2_LOG\"\n"
                      "[ \"$1\" = restart ] && exit 1\nexit 0\n",
                      true));

    QVERIFY(git({QStringLiteral("init"), QStringLiteral("--bare"), path(QStringLiteral("app.git"))},
                m_dir.path()));
    QVERIFY(git({QStringLiteral("init"), path(QStringLiteral("source"))}, m_dir.path()));
    QVERIFY(writeFile(path(QStringLiteral("source/package.json")), "{}\n"));
    const QString source = path(QStringLiteral("source"));
    QVERIFY(git({QStringLiteral("add"), QStringLiteral(".")}, source));
    QVERIFY(git({QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("first")}, source));
    QVERIFY(git({QStringLiteral("push"), path(QStringLiteral("app.git")), QStringLiteral("main")},
                source));

    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("PATH"),
                         path(QStringLiteral("bin")) + QLatin1Char(':')
                             + m_environment.value(QStringLiteral("PATH")));
    m_environment.insert(QStringLiteral("PM2_LOG"), path(QStringLiteral("pm2.log")));
}

ScriptTemplateModel TestDeployScriptRun::appTemplate() const
{
    ScriptTemplateModel script;
    script.name = QStringLiteral("Shop");
    script.githubUrl = path(QStringLiteral("app.git"));
    // Not blank, but the URL has no "https://" to put it in.
    script.githubToken = QStringLiteral("unused");
    script.serverType = QStringLiteral("nodejs");
    script.buildCommand = QStringLiteral("npm install && npm run build");
    script.buildOutputPath = QStringLiteral("dist");
    script.outputFileName = QStringLiteral("app");
    script.deployPath = path(QStringLiteral("srv/www"));
    script.usePm2 = true;
    script.pm2AppName = QStringLiteral("shop");
    return script;
}

TestDeployScriptRun::Run TestDeployScriptRun::deploy(const ScriptTemplateModel &script)
{
    const QString file = path(QStringLiteral("deploy.sh"));
    if (!writeFile(file, deployscript::generateBashScript(script).toUtf8()))
        return {};
    QProcess bash;
    bash.setProcessEnvironment(m_environment);
    bash.setWorkingDirectory(path(QStringLiteral("work")));
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"), {file});
    if (!bash.waitForFinished(60000))
        return {};
    return {bash.exitCode(), QString::fromUtf8(bash.readAll())};
}

QByteArray TestDeployScriptRun::pm2Log() const
{
    QFile log(path(QStringLiteral("pm2.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void TestDeployScriptRun::deployingTwiceReplacesTheFolder()
{
    const ScriptTemplateModel script = appTemplate();
    const QDir deployed(path(QStringLiteral("srv/www/app")));

    const Run first = deploy(script);
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QVERIFY(first.output.contains(QStringLiteral("Deployment Successful!")));
    QVERIFY(deployed.exists(QStringLiteral("index.js")));
    QVERIFY(deployed.exists(QStringLiteral("assets/a.css")));
    QCOMPARE(pm2Log(),
             QByteArray("stop shop\nrestart shop\nstart ")
                 + path(QStringLiteral("srv/www/app")).toUtf8() + " --name shop\nsave\n");

    const Run second = deploy(script);
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QVERIFY(second.output.contains(QStringLiteral("Backup created: ")));
    // Copied onto the old folder, the new one would sit inside it as app/dist.
    QCOMPARE(deployed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("assets"), QStringLiteral("index.js")}));
    const QStringList backups = QDir(path(QStringLiteral("srv/www")))
                                    .entryList({QStringLiteral("app_backup_*")}, QDir::Dirs);
    QCOMPARE(backups.size(), 1);
    QVERIFY(QFile::exists(path(QStringLiteral("srv/www/")) + backups.first()
                          + QStringLiteral("/index.js")));
    // The clones under /tmp are gone after a successful run.
    QVERIFY(!second.output.contains(QStringLiteral("Build output not found")));
}

void TestDeployScriptRun::missingOutputEndsWithStatusOne()
{
    ScriptTemplateModel script = appTemplate();
    script.buildOutputPath = QStringLiteral("out/missing");
    script.deployPath = path(QStringLiteral("srv/other"));
    const Run run = deploy(script);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("Build output not found: out/missing")),
             qPrintable(run.output));
    QVERIFY(!run.output.contains(QStringLiteral("Deployment Successful!")));
    QVERIFY(!QFile::exists(path(QStringLiteral("srv/other/app"))));
}

CORVANE_TEST_MAIN(TestDeployScriptRun)
#include "tst_deploy_script_run.moc"
