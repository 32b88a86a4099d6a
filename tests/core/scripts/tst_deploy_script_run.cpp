/*
 * Generates the bash script for a template, runs it with bash, and checks what the run left
 * behind: deployed files, backups, the pm2 call log and the notes appended by the git wrapper.
 * initTestCase must run first. It creates the fake programs in bin, a bare repository with one
 * commit on main, and an environment whose PATH puts bin ahead of the system folders. Each test
 * takes appTemplate, changes a few fields and calls deploy, which clears the previous git notes so
 * gitNote reads only the current run. The tests share one temporary folder, so each deploys to its
 * own path.
 */
#include "core/scripts/deploy_script.h"
#include "core/scripts/script_template_model.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;

// Runs generated scripts for real: bash and git against a bare repository on this machine,
// with npm and pm2 stand-ins first on PATH that log what they were asked to do. git is wrapped
// too: the wrapper notes what the clone sees (its command line, every command line on the
// machine, the token helper's answers, the work folder's mode) and serves
// https://github.com/acme/shop.git from the bare repository.
class TestDeployScriptRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deployingTwiceReplacesTheFolder();
    void missingOutputEndsWithStatusOne();
    void tokenReachesGitOnlyThroughItsHelper();

private:
    // Result of one script run. deploy returns it default-constructed, with exitCode -1 and empty
    // output, when deploy.sh cannot be written or bash outlives its time limit, so such a run
    // fails every exit-code check.
    struct Run
    {
        int exitCode = -1;
        QString output;
    };

    ScriptTemplateModel appTemplate() const;
    Run deploy(const ScriptTemplateModel &script);
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // Reads every line pm2 was called with. The file is never removed between runs, so it builds
    // up over all tests in order.
    QByteArray pm2Log() const;
    // What the git wrapper noted in the last run, by the label before ": ".
    QString gitNote(const QString &label) const;

    // Root for everything the tests create: bin, app.git, source, work, srv, deploy.sh and the
    // logs. QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Built once in initTestCase and given to every bash run; the bin scripts read PM2_LOG,
    // GIT_LOG, REAL_GIT and SHOP_REPO from it.
    QProcessEnvironment m_environment;
};

namespace {

// Returns false only when the file cannot be opened for writing; a short write or a failed
// permission change still returns true. Passing executable adds owner read and execute to the
// file's mode, which bash needs to run these scripts by name from PATH.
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

// Runs git with a fixed identity and main as the default branch. This lets commits succeed on a
// machine with no git config and gives the bare repository a main branch for the script's clone.
// It uses the test process's own PATH, so this is the system git, not the wrapper in bin.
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
    // A git still running after 20 seconds counts as failed, like a nonzero exit.
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

} // namespace

// Runs once before all tests. A failed QVERIFY here skips the whole class, since every test needs
// what it sets up.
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
    // Looked up before PATH changes, so this is the system git; the wrapper reaches it through
    // REAL_GIT instead of calling itself. The wrapper does the following: takes its last argument
    // as the clone's target folder, scans every command line under /proc for DEPLOY_TOKEN, and
    // appends labelled lines to GIT_LOG. It also queries GIT_ASKPASS with git's own prompts,
    // points the https URL at SHOP_REPO through GIT_CONFIG_*, runs git, and copies the clone's
    // .git/config to GIT_LOG.config.
    const QString realGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    QVERIFY(!realGit.isEmpty());
    // Pure bash matching, so that looking for the token never puts it on a command line.
    QVERIFY(writeFile(
        path(QStringLiteral("bin/git")),
        "#!/bin/bash\n"
        "work=\"${@: -1}\"\n"
        "found=no\n"
        "for f in /proc/[0-9]*/cmdline; do\n"
        "  c=$(tr '\\0' ' ' < \"$f\" 2>/dev/null) || continue\n"
        "  [[ -n \"$DEPLOY_TOKEN\" && \"$c\" == *\"$DEPLOY_TOKEN\"* ]] && found=yes\n"
        "done\n"
        "{\n"
        "  echo \"arguments: $*\"\n"
        "  echo \"token on a command line: $found\"\n"
        "  echo \"work folder: $work\"\n"
        "  echo \"work folder mode: $(stat -c %a \"$work\")\"\n"
        "  echo \"helper: $GIT_ASKPASS\"\n"
        "  echo \"helper mode: $(stat -c %a \"$GIT_ASKPASS\")\"\n"
        "  echo \"username: $(\"$GIT_ASKPASS\" \"Username for 'https://github.com': \")\"\n"
        "  echo \"password: $(\"$GIT_ASKPASS\" \"Password for "
        "'https://x-access-token@github.com': \")\"\n"
        "} >> \"$GIT_LOG\"\n"
        "export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=\"url.$SHOP_REPO.insteadOf\" "
        "GIT_CONFIG_VALUE_0=https://github.com/acme/shop.git\n"
        "\"$REAL_GIT\" \"$@\" || exit $?\n"
        "cp \"$work/.git/config\" \"$GIT_LOG.config\"\n",
        true));
    // Part of the build: what it finds of the token.
    QVERIFY(writeFile(path(QStringLiteral("bin/env-check")),
                      "#!/bin/bash\necho \"token in the build: ${DEPLOY_TOKEN-none}\" >> "
                      "\"$GIT_LOG\"\n",
                      true));
    // restart always exits 1, so a script that tries restart first has to fall back to start; the
    // exact pm2 log checked in deployingTwiceReplacesTheFolder depends on that.
    QVERIFY(writeFile(path(QStringLiteral("bin/pm2")),
                      "#!/bin/bash\necho \"$*\" >> \"$PM2_LOG\"\n"
                      "[ \"$1\" = restart ] && exit 1\nexit 0\n",
                      true));

    // app.git is what the scripts clone; source is only a working copy that puts one commit with
    // package.json onto its main branch.
    QVERIFY(git({QStringLiteral("init"), QStringLiteral("--bare"), path(QStringLiteral("app.git"))},
                m_dir.path()));
    QVERIFY(git({QStringLiteral("init"), path(QStringLiteral("source"))}, m_dir.path()));
    QVERIFY(writeFile(path(QStringLiteral("source/package.json")), "{}\n"));
    const QString source = path(QStringLiteral("source"));
    QVERIFY(git({QStringLiteral("add"), QStringLiteral(".")}, source));
    QVERIFY(git({QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("first")}, source));
    QVERIFY(git({QStringLiteral("push"), path(QStringLiteral("app.git")), QStringLiteral("main")},
                source));

    // Starts from the test process's environment, so bash still finds system tools such as tr and
    // stat.
    m_environment = QProcessEnvironment::systemEnvironment();
    // bin comes first, so npm, pm2, git and env-check inside the script resolve to the scripts
    // written above.
    m_environment.insert(QStringLiteral("PATH"),
                         path(QStringLiteral("bin")) + QLatin1Char(':')
                             + m_environment.value(QStringLiteral("PATH")));
    m_environment.insert(QStringLiteral("PM2_LOG"), path(QStringLiteral("pm2.log")));
    m_environment.insert(QStringLiteral("GIT_LOG"), path(QStringLiteral("git.log")));
    m_environment.insert(QStringLiteral("REAL_GIT"), realGit);
    // Target of the wrapper's insteadOf rule for the https URL in
    // tokenReachesGitOnlyThroughItsHelper.
    m_environment.insert(QStringLiteral("SHOP_REPO"), path(QStringLiteral("app.git")));
}

// Base template for all three tests. githubUrl is a plain local path here, so the clone needs no
// URL rewrite.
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
    // The deployed folder is deployPath joined with outputFileName, here srv/www/app, as the tests
    // check.
    script.deployPath = path(QStringLiteral("srv/www"));
    // With usePm2 set, the script calls the fake pm2 with pm2AppName, which writes pm2.log.
    script.usePm2 = true;
    script.pm2AppName = QStringLiteral("shop");
    return script;
}

// Writes a fresh deploy.sh from the template on each call, so a test's changes to the template
// take effect.
TestDeployScriptRun::Run TestDeployScriptRun::deploy(const ScriptTemplateModel &script)
{
    const QString file = path(QStringLiteral("deploy.sh"));
    if (!writeFile(file, deployscript::generateBashScript(script).toUtf8()))
        return {};
    // Old notes are deleted so gitNote reads only what the current run wrote; if the clone never
    // starts, gitNote yields '(no git log)'.
    QFile::remove(path(QStringLiteral("git.log")));
    QFile::remove(path(QStringLiteral("git.log.config")));
    QProcess bash;
    bash.setProcessEnvironment(m_environment);
    // The script's working folder; relative paths in it, such as the build output, resolve from
    // the clone, not from here.
    bash.setWorkingDirectory(path(QStringLiteral("work")));
    // Merged, so output holds error messages such as 'Build output not found' next to normal
    // output.
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"), {file});
    // A run still going after 60 seconds gives the default Run with exitCode -1.
    if (!bash.waitForFinished(60000))
        return {};
    return {bash.exitCode(), QString::fromUtf8(bash.readAll())};
}

QByteArray TestDeployScriptRun::pm2Log() const
{
    QFile log(path(QStringLiteral("pm2.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Returns the text after the first line starting with label and ': '; for example, 'work folder:
// /tmp/deploy_x' gives '/tmp/deploy_x'. A missing log or label gives a parenthesised marker, so a
// failed QCOMPARE shows what was absent.
QString TestDeployScriptRun::gitNote(const QString &label) const
{
    QFile log(path(QStringLiteral("git.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no git log)");
    const QString prefix = label + QStringLiteral(": ");
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QStringLiteral("(no %1)").arg(label);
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
    // stop and restart are both tried for 'shop'. restart fails in the fake pm2, so the script
    // starts the app from its deployed path under the same name and saves. This exact log holds
    // only while this is the first test to call pm2.
    QCOMPARE(pm2Log(),
             QByteArray("stop shop\nrestart shop\nstart ")
                 + path(QStringLiteral("srv/www/app")).toUtf8() + " --name shop\nsave\n");

    const Run second = deploy(script);
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QVERIFY(second.output.contains(QStringLiteral("Backup created: ")));
    // Copied onto the old folder, the new one would sit inside it as app/dist.
    QCOMPARE(deployed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("assets"), QStringLiteral("index.js")}));
    // Exactly one app_backup_* folder, holding the first run's index.js.
    const QStringList backups = QDir(path(QStringLiteral("srv/www")))
                                    .entryList({QStringLiteral("app_backup_*")}, QDir::Dirs);
    QCOMPARE(backups.size(), 1);
    QVERIFY(QFile::exists(path(QStringLiteral("srv/www/")) + backups.first()
                          + QStringLiteral("/index.js")));
    QVERIFY(!second.output.contains(QStringLiteral("Build output not found")));
    // The deployment keeps the caller's umask, not the private one of the work folder.
    QCOMPARE(QFileInfo(path(QStringLiteral("srv/www"))).permissions()
                 & (QFile::ReadOther | QFile::ExeOther),
             QFile::ReadOther | QFile::ExeOther);
    // The clone and the token helper under /tmp are gone after a successful run.
    QVERIFY(gitNote(QStringLiteral("work folder")).startsWith(QStringLiteral("/tmp/deploy_")));
    // The paths come from the wrapper's notes, since the script picks them at run time.
    QVERIFY(!QFileInfo::exists(gitNote(QStringLiteral("work folder"))));
    QVERIFY(!QFileInfo::exists(gitNote(QStringLiteral("helper"))));
}

void TestDeployScriptRun::missingOutputEndsWithStatusOne()
{
    ScriptTemplateModel script = appTemplate();
    // The fake npm only ever makes dist, so this folder never exists.
    script.buildOutputPath = QStringLiteral("out/missing");
    // A deploy path of its own, so a folder left by the first test cannot sway the check on
    // srv/other/app.
    script.deployPath = path(QStringLiteral("srv/other"));
    const Run run = deploy(script);
    // Status 1 exactly, not just nonzero.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("Build output not found: out/missing")),
             qPrintable(run.output));
    QVERIFY(!run.output.contains(QStringLiteral("Deployment Successful!")));
    // Nothing was copied into place before the check failed.
    QVERIFY(!QFile::exists(path(QStringLiteral("srv/other/app"))));
    // A failed run leaves nothing under /tmp either.
    QVERIFY(gitNote(QStringLiteral("work folder")).startsWith(QStringLiteral("/tmp/deploy_")));
    QVERIFY(!QFileInfo::exists(gitNote(QStringLiteral("work folder"))));
    QVERIFY(!QFileInfo::exists(gitNote(QStringLiteral("helper"))));
}

// Uses an https URL and a real token. The wrapper redirects the URL to app.git, so the clone
// succeeds while the notes show how the token was passed.
void TestDeployScriptRun::tokenReachesGitOnlyThroughItsHelper()
{
    const QString token = QStringLiteral("ghp_Zq81uniquetoken");
    ScriptTemplateModel script = appTemplate();
    script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
    script.githubToken = token;
    // env-check runs as part of the build command and records whether DEPLOY_TOKEN is visible
    // there.
    script.buildCommand = QStringLiteral("env-check && npm install && npm run build");
    script.deployPath = path(QStringLiteral("srv/token"));
    const Run run = deploy(script);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(QFile::exists(path(QStringLiteral("srv/token/app/index.js"))));

    // The clone's whole command line: the URL with no credentials, then the work folder as the
    // last argument.
    QCOMPARE(gitNote(QStringLiteral("arguments")),
             QStringLiteral("clone --branch main https://github.com/acme/shop.git ")
                 + gitNote(QStringLiteral("work folder")));
    // The /proc scan found the token on no process's command line while git ran.
    QCOMPARE(gitNote(QStringLiteral("token on a command line")), QStringLiteral("no"));
    // Asked with git's own prompts, the helper answers the username prompt with x-access-token and
    // the password prompt with the token.
    QCOMPARE(gitNote(QStringLiteral("username")), QStringLiteral("x-access-token"));
    QCOMPARE(gitNote(QStringLiteral("password")), token);
    // Mode 700: only the owner can enter the work folder or run the helper while git runs.
    QCOMPARE(gitNote(QStringLiteral("work folder mode")), QStringLiteral("700"));
    QVERIFY(gitNote(QStringLiteral("helper")).startsWith(QStringLiteral("/tmp/deploy_askpass_")));
    QCOMPARE(gitNote(QStringLiteral("helper mode")), QStringLiteral("700"));
    // ${DEPLOY_TOKEN-none} prints none only when the variable is unset. Even an empty DEPLOY_TOKEN
    // would fail this, so the build must not inherit it at all.
    QCOMPARE(gitNote(QStringLiteral("token in the build")), QStringLiteral("none"));

    // Copied by the wrapper right after the clone; the test expects the remote URL as given, with
    // no token written into the repository's config.
    QFile config(path(QStringLiteral("git.log.config")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray cloned = config.readAll();
    QVERIFY(cloned.contains("url = https://github.com/acme/shop.git\n"));
    QVERIFY(!cloned.contains(token.toUtf8()));

    QVERIFY(!QFileInfo::exists(gitNote(QStringLiteral("work folder"))));
    QVERIFY(!QFileInfo::exists(gitNote(QStringLiteral("helper"))));
    // Nothing the script printed contains the token.
    QVERIFY(!run.output.contains(token));
}

CORVANE_TEST_MAIN(TestDeployScriptRun)
#include "tst_deploy_script_run.moc"
