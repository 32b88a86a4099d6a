#include "core/scripts/deploy_script.h"
#include "core/scripts/script_server_type.h"
#include "core/scripts/script_template_model.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using json = nlohmann::ordered_json;

namespace {

// An ordinary template: the golden scripts hold its values.
ScriptTemplateModel shopTemplate(bool usePm2)
{
    ScriptTemplateModel script;
    script.id = QStringLiteral("1710495000000");
    script.name = QStringLiteral("Deploy My App");
    script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
    script.serverType = QStringLiteral("nodejs");
    script.buildCommand = QStringLiteral("npm install && npm run build");
    script.buildOutputPath = QStringLiteral("dist");
    script.outputFileName = QStringLiteral("bundle.js");
    script.deployPath = QStringLiteral("/var/www/shop");
    script.usePm2 = usePm2;
    // The PM2 fields are filled only when PM2 is on; with it off they keep the model's own
    // defaults, which is what pm2_off.sh holds.
    if (usePm2) {
        script.pm2ProcessId = QStringLiteral("0");
        script.pm2AppName = QStringLiteral("shop");
    }
    return script;
}

QString golden(const QString &name)
{
    // CORVANE_GOLDEN_DIR must be a string literal, since it is joined to "/" by literal
    // concatenation; an unreadable file gives an empty string, which goldenScripts rejects before
    // comparing.
    QFile file(QStringLiteral(CORVANE_GOLDEN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Outcome of one bash run; exitCode stays -1 on a timeout, a crash or a failed start.
struct Run
{
    int exitCode = -1;
    QByteArray output;
};

Run runBash(const QStringList &arguments, const QString &directory, const QByteArray &input = {})
{
    QProcess bash;
    bash.setWorkingDirectory(directory);
    // Merging stderr into stdout lets the syntax check demand empty output, so any bash complaint
    // fails the test.
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"), arguments);
    bash.write(input);
    // Closing stdin gives `bash -s` its end of input; without it bash would wait for more script
    // until the timeout.
    bash.closeWriteChannel();
    // After 20 seconds the default Run comes back, exit code -1 and no output, so the caller's
    // exit-code check fails instead of hanging.
    if (!bash.waitForFinished(20000))
        return {};
    return {bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1, bash.readAll()};
}

// The lines of the script from its start up to and including the line that starts with
// `lastLine`.
QString linesUpTo(const QString &script, const QString &lastLine)
{
    // Searching for "\n" plus the prefix only matches at a line start (never the very first line);
    // e.g. "a\nB=1\nC=2\n" with "B=" finds 1, the next newline is at 5, and left(6) gives
    // "a\nB=1\n". A missing prefix gives an empty string.
    const qsizetype at = script.indexOf(QLatin1Char('\n') + lastLine);
    return at < 0 ? QString() : script.left(script.indexOf(QLatin1Char('\n'), at + 1) + 1);
}

// From the line that starts with `first` to the end of the line that starts with `last`.
QString linesBetween(const QString &script, const QString &first, const QString &last)
{
    const qsizetype from = script.indexOf(QLatin1Char('\n') + first);
    // The end marker is searched only after the start marker, so an earlier line with the same
    // prefix is not taken.
    const qsizetype to = script.indexOf(QLatin1Char('\n') + last, from + 1);
    if (from < 0 || to < 0)
        return {};
    // The length is end-newline minus from, so the slice runs from the first line's first
    // character through the last line's newline; e.g. "x\nA\nB\nC\n" with "A" and "B" gives from
    // 1, to 3, end 5, mid(2, 4) = "A\nB\n".
    return script.mid(from + 1, script.indexOf(QLatin1Char('\n'), to + 1) - from);
}

} // namespace

// QtTest runs each private slot as a test, feeding each test the rows of the slot of the same name
// with the _data suffix.
class TestScriptTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goldenScripts_data();
    void goldenScripts();
    void jsonKeepsKeyOrderAndRoundTrips();
    void jsonFillsDefaults();
    void hostileValuesStayData_data();
    void hostileValuesStayData();
    void previewMasksTheTokenOnly();
    void remotePaths_data();
    void remotePaths();
    void serverTypeTable();
};

// Each row gives the URL and optional token to set, plus the REPO_URL and DEPLOY_TOKEN lines that
// replace the golden file's defaults.
void TestScriptTemplates::goldenScripts_data()
{
    QTest::addColumn<bool>("usePm2");
    QTest::addColumn<QString>("url");
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QString>("repositoryLine");
    QTest::addColumn<QString>("tokenLine");

    const QString url = QStringLiteral("https://github.com/acme/shop.git");
    const QString plain = QStringLiteral("REPO_URL=\"https://github.com/acme/shop.git\"");
    const QString noToken = QStringLiteral("DEPLOY_TOKEN=\"\"");
    // The three token cases are repeated for both golden files, one with PM2 and one without.
    for (const bool pm2 : {false, true}) {
        const QByteArray suffix = pm2 ? " pm2 on" : " pm2 off";
        QTest::newRow("no token" + suffix)
            << pm2 << url << std::optional<QString>() << plain << noToken;
        // A token of only whitespace counts as no token, while the next row shows a real token is
        // kept with its trailing space, not trimmed.
        QTest::newRow("blank token" + suffix)
            << pm2 << url << std::optional<QString>(QStringLiteral(" \t ")) << plain << noToken;
        // The token stays out of the URL: git would keep it in the clone's .git/config.
        QTest::newRow("token" + suffix)
            << pm2 << url << std::optional<QString>(QStringLiteral("ghp_abc ")) << plain
            << QStringLiteral("DEPLOY_TOKEN=\"ghp_abc \"");
    }
    QTest::newRow("any https url takes the token")
        << false << QStringLiteral("HTTPS://github.com/acme/shop.git?via=https://mirror")
        << std::optional<QString>(QStringLiteral("tok"))
        << QStringLiteral("REPO_URL=\"HTTPS://github.com/acme/shop.git?via=https://mirror\"")
        << QStringLiteral("DEPLOY_TOKEN=\"tok\"");
    // An SSH-style URL and a plain http URL both get an empty DEPLOY_TOKEN, even though a token is
    // set.
    QTest::newRow("no https:// gets no token")
        << false << QStringLiteral("git@github.com:acme/shop.git")
        << std::optional<QString>(QStringLiteral("tok"))
        << QStringLiteral("REPO_URL=\"git@github.com:acme/shop.git\"") << noToken;
    QTest::newRow("plain http gets no token")
        << false << QStringLiteral("http://git.example/shop.git")
        << std::optional<QString>(QStringLiteral("tok"))
        << QStringLiteral("REPO_URL=\"http://git.example/shop.git\"") << noToken;
    // Inside the double-quoted assignment a $ is written as \$, so bash cannot expand it.
    QTest::newRow("a token with $ is escaped")
        << true << url << std::optional<QString>(QStringLiteral("a$b")) << plain
        << QStringLiteral("DEPLOY_TOKEN=\"a\\$b\"");
}

void TestScriptTemplates::goldenScripts()
{
    QFETCH(bool, usePm2);
    QFETCH(QString, url);
    QFETCH(std::optional<QString>, token);
    QFETCH(QString, repositoryLine);
    QFETCH(QString, tokenLine);

    ScriptTemplateModel script = shopTemplate(usePm2);
    script.githubUrl = url;
    script.githubToken = token;
    // Only the PM2 flag picks the golden file; the other row values are applied by the two
    // replacements below.
    QString expected = golden(usePm2 ? QStringLiteral("pm2_on.sh") : QStringLiteral("pm2_off.sh"));
    QVERIFY(!expected.isEmpty());
    expected.replace(QStringLiteral("REPO_URL=\"https://github.com/acme/shop.git\""),
                     repositoryLine);
    // The replacement includes the newline, so only the whole line DEPLOY_TOKEN="" is swapped and
    // no longer line that starts the same way.
    expected.replace(QStringLiteral("DEPLOY_TOKEN=\"\"\n"), tokenLine + QLatin1Char('\n'));

    const QString generated = deployscript::generateBashScript(script);
    QCOMPARE(generated, expected);
    // The script must use LF line ends only and finish with exactly one newline after the closing
    // banner line.
    QVERIFY(!generated.contains(QLatin1Char('\r')));
    QVERIFY(generated.endsWith(
        QStringLiteral("echo -e \"${BLUE}========================================${NC}\"\n")));
    QVERIFY(!generated.endsWith(QStringLiteral("\n\n")));
    // These counts pin the golden files themselves: 166 lines with PM2 and 146 without, so PM2
    // adds 20 lines.
    QCOMPARE(generated.count(QLatin1Char('\n')), usePm2 ? 166 : 146);
}

void TestScriptTemplates::jsonKeepsKeyOrderAndRoundTrips()
{
    ScriptTemplateModel script = shopTemplate(true);
    script.githubToken = QStringLiteral("tok");
    script.createdAt = IsoDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3, 120)), 456);
    // ordered_json keeps insertion order, so the key list below is the order toJson writes them
    // in, with githubToken and branch kept in their fixed places.
    const json written = script.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    QCOMPARE(keys,
             (std::vector<std::string>{"id",
                                       "name",
                                       "githubUrl",
                                       "githubToken",
                                       "branch",
                                       "serverType",
                                       "buildCommand",
                                       "buildOutputPath",
                                       "outputFileName",
                                       "deployPath",
                                       "usePm2",
                                       "pm2ProcessId",
                                       "pm2AppName",
                                       "createdAt"}));
    QVERIFY(written["usePm2"].is_boolean());
    // The 120 ms from QDateTime and the extra 456 form six fractional digits, ".120456", so
    // createdAt keeps microsecond precision through the string.
    QCOMPARE(written["createdAt"].get<std::string>(), std::string("2024-03-07T09:05:03.120456"));
    // Dumping to text and parsing again must give back an equal model, the token and timestamp
    // included.
    QCOMPARE(ScriptTemplateModel::fromJson(json::parse(written.dump())), script);

    ScriptTemplateModel bare;
    bare.createdAt = script.createdAt;
    const json absent = bare.toJson();
    // Unset optional fields are written as explicit nulls rather than left out, and fromJson maps
    // those nulls back to unset.
    QVERIFY(absent["id"].is_null());
    QVERIFY(absent["githubToken"].is_null());
    QVERIFY(absent["pm2AppName"].is_null());
    QCOMPARE(ScriptTemplateModel::fromJson(absent), bare);
}

void TestScriptTemplates::jsonFillsDefaults()
{
    // Both the parsed default and the expected value read this same clock, so the createdAt
    // comparisons do not depend on real time.
    const corvane::test::ManualClock clock;
    const auto read = [&clock](const char *text) {
        return ScriptTemplateModel::fromJson(json::parse(text), clock);
    };
    const ScriptTemplateModel sparse
        = read("{\"name\":\"x\",\"createdAt\":\"yesterday\",\"extra\":1}");
    QCOMPARE(sparse.branch, QStringLiteral("main"));
    QVERIFY(!sparse.usePm2);
    QVERIFY(!sparse.id);
    QCOMPARE(sparse.createdAt, IsoDateTime::now(clock));

    const ScriptTemplateModel nulls
        = read("{\"branch\":null,\"usePm2\":null,\"deployPath\":null,\"createdAt\":null}");
    QCOMPARE(nulls.branch, QStringLiteral("main"));
    QVERIFY(!nulls.usePm2);
    QCOMPARE(nulls.deployPath, QString());
    QCOMPARE(nulls.createdAt, IsoDateTime::now(clock));

    // A value of the wrong JSON type throws rather than being converted.
    QVERIFY_THROWS_EXCEPTION(std::exception, read("{\"name\":42}"));
    QVERIFY_THROWS_EXCEPTION(std::exception, read("{\"usePm2\":\"yes\"}"));
}

void TestScriptTemplates::hostileValuesStayData_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("command substitution") << QStringLiteral("x$(touch pwned)");
    QTest::newRow("backquotes") << QStringLiteral("x`touch pwned`");
    QTest::newRow("closing quote") << QStringLiteral("a\"; touch pwned; echo \"");
    QTest::newRow("variable") << QStringLiteral("${HOME}$PATH");
    QTest::newRow("trailing backslash") << QStringLiteral("dir\\");
    QTest::newRow("backslash before quote") << QStringLiteral("\\\"$(touch pwned)");
    QTest::newRow("single quote and glob") << QStringLiteral("it's *");
    QTest::newRow("non-ASCII") << QStringLiteral("café ✓");
}

// Every double-quoted slot gets the same value; running the script's configuration and PM2
// lines against a pm2 stand-in must give the value back unchanged and run nothing else.
void TestScriptTemplates::hostileValuesStayData()
{
    QFETCH(QString, value);
    ScriptTemplateModel script = shopTemplate(true);
    script.name = value;
    // The https prefix makes the generator write the token as well, so DEPLOY_TOKEN also carries
    // the value.
    script.githubUrl = QStringLiteral("https://h/") + value;
    script.githubToken = value;
    script.branch = value;
    script.deployPath = value;
    script.buildOutputPath = value;
    script.outputFileName = value;
    script.pm2ProcessId = value;
    script.pm2AppName = value;
    const QString generated = deployscript::generateBashScript(script);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("deploy.sh")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(generated.toUtf8());
    file.close();
    // `bash -n` parses the whole script without running it, which covers the lines the harness
    // below does not execute.
    const Run syntax = runBash({QStringLiteral("-n"), file.fileName()}, dir.path());
    QCOMPARE(syntax.exitCode, 0);
    QCOMPARE(syntax.output, QByteArray());

    const QString harness
        = linesUpTo(generated, QStringLiteral("OUTPUT_FILE_NAME="))
          + QStringLiteral("printf '[%s]\\n' \"$REPO_URL\" \"$BRANCH\" \"$DEPLOY_TOKEN\" "
                           "\"$DEPLOY_PATH\" \"$BUILD_OUTPUT_PATH\" "
                           "\"$OUTPUT_FILE_NAME\""
                           "\npm2() { printf 'pm2[%s]\\n' \"$@\"; }\n")
          + linesBetween(generated,
                         QStringLiteral("echo -e \"\\n${YELLOW}[4/7]"),
                         QStringLiteral("echo -e \"${GREEN}PM2 process stopped"));
    // linesBetween returns an empty string when a marker is missing, so this guards against a
    // harness that runs no PM2 lines at all.
    QVERIFY(harness.contains(QStringLiteral("pm2 stop")));
    const Run run = runBash({QStringLiteral("-s")}, dir.path(), harness.toUtf8());
    QCOMPARE(run.exitCode, 0);
    const QString output = QString::fromUtf8(run.output);
    const QString bracketed = QLatin1Char('[') + value + QLatin1Char(']');
    QVERIFY2(output.contains(QStringLiteral("[https://h/") + value + QStringLiteral("]\n")),
             qPrintable(output));
    // Five variables besides REPO_URL print exactly [value] at a line start: BRANCH, DEPLOY_TOKEN,
    // DEPLOY_PATH, BUILD_OUTPUT_PATH and OUTPUT_FILE_NAME.
    QCOMPARE(output.count(QLatin1Char('\n') + bracketed), 5);
    // Two `pm2 stop` calls each get the value as one whole argument; a split or expanded value
    // would print other lines.
    QCOMPARE(output.count(QStringLiteral("pm2[stop]\npm2") + bracketed), 2);
    // The pwned file exists only if some part of a value ran as a command.
    QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("pwned"))), qPrintable(output));
}

void TestScriptTemplates::previewMasksTheTokenOnly()
{
    ScriptTemplateModel script = shopTemplate(false);
    script.githubToken = QStringLiteral("s3cr$t");
    // The masked preview is meant for display and must differ from the real script only in the
    // token.
    const QString masked = deployscript::generateMaskedBashScript(script);
    QVERIFY(masked.contains(QStringLiteral("DEPLOY_TOKEN=\"••••••\"")));
    QVERIFY(!masked.contains(QStringLiteral("s3cr")));
    QString unmasked = masked;
    // Putting back the token as the real script escapes it, s3cr\$t, must give the real script
    // exactly, so masking changes nothing else.
    unmasked.replace(QStringLiteral("••••••"), QStringLiteral("s3cr\\$t"));
    QCOMPARE(unmasked, deployscript::generateBashScript(script));
}

void TestScriptTemplates::remotePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("spaces") << QStringLiteral("Deploy My App")
                            << QStringLiteral("~/.cache/corvane/deploy/deploy_my_app_deploy.sh");
    QTest::newRow("kept characters")
        << QStringLiteral("api-v2.prod_1")
        << QStringLiteral("~/.cache/corvane/deploy/api-v2.prod_1_deploy.sh");
    // Each slash becomes an underscore, so the name cannot climb out of the deploy folder.
    QTest::newRow("slashes stay in the folder")
        << QStringLiteral("../../etc/cron.d/x")
        << QStringLiteral("~/.cache/corvane/deploy/.._.._etc_cron.d_x_deploy.sh");
    QTest::newRow("shell characters")
        << QStringLiteral("x$(touch p)'`;")
        << QStringLiteral("~/.cache/corvane/deploy/x__touch_p_____deploy.sh");
    QTest::newRow("non-ASCII") << QStringLiteral("Café Ω")
                               << QStringLiteral("~/.cache/corvane/deploy/caf____deploy.sh");
    QTest::newRow("tab and newline")
        << QStringLiteral("a\tb\nc") << QStringLiteral("~/.cache/corvane/deploy/a_b_c_deploy.sh");
}

void TestScriptTemplates::remotePaths()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(deployscript::remotePath(name), path);
    // Nothing of it needs quotes, and the shell must see the "~/" to expand it.
    static const QRegularExpression safeWord(
        QStringLiteral("^~/\\.cache/corvane/deploy/[A-Za-z0-9._-]+_deploy\\.sh$"));
    QVERIFY(safeWord.match(path).hasMatch());
    // runCommand adds no quoting, so bash expands the leading ~ itself.
    QCOMPARE(deployscript::runCommand(path), QStringLiteral("bash ") + path);
    // shellQuoted uses single quotes and writes an embedded ' as '\''.
    QCOMPARE(deployscript::shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
}

void TestScriptTemplates::serverTypeTable()
{
    const auto &types = ScriptServerType::all();
    // The table has ten types in a fixed order, and the first one is the default.
    QCOMPARE(types.size(), 10);
    QCOMPARE(types.first().key, ScriptServerType::defaultKey);
    QStringList labels;
    for (const auto &type : types)
        labels << type.label;
    QCOMPARE(labels,
             (QStringList{"Node.js",
                          "Spring Boot",
                          "Python",
                          "Go",
                          ".NET Core",
                          "PHP",
                          "React",
                          "Flutter Web",
                          "Angular",
                          "Vue.js"}));
    const ScriptServerType *spring = ScriptServerType::find(QStringLiteral("springboot"));
    QVERIFY(spring);
    QCOMPARE(spring->buildCommand, QStringLiteral("mvn clean package -DskipTests"));
    QCOMPARE(spring->outputPath, QStringLiteral("target/*.jar"));
    QCOMPARE(spring->outputFile, QStringLiteral("app.jar"));
    // A type may have no build output path at all, as PHP does.
    QCOMPARE(ScriptServerType::find(QStringLiteral("php"))->outputPath, QString());
    // find looks up by key, so a display label such as "Node.js" finds nothing.
    QVERIFY(!ScriptServerType::find(QStringLiteral("Node.js")));
}

CORVANE_TEST_MAIN(TestScriptTemplates)
#include "tst_script_templates.moc"
