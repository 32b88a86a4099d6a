/*
 * Builds the text of a bash deployment script from a script template. generate() appends the lines
 * section by section: config, clone, dependency install, build, PM2 stop, backup, deploy, PM2
 * start and cleanup. It then joins them with newlines. Every template value placed between double
 * quotes goes through quotedSlot first, while the build command is inserted as raw script text.
 * generateBashScript embeds the real clone token and generateMaskedBashScript embeds a same-length
 * run of bullets for display. remotePath, shellQuoted and runCommand give the script's remote file
 * name and the text that runs it.
 */
#include "core/scripts/deploy_script.h"

#include "core/scripts/script_template_model.h"

#include <QStringList>

namespace corvane::core::deployscript {

namespace {

// Inside double quotes bash still expands these four; escaped, the value reads back as typed.
QString quotedSlot(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    // Each of backslash, double quote, dollar and backtick gets a backslash in front, so a$b"c
    // becomes a\$b\"c. Single quotes and other characters are literal inside double quotes and
    // pass unchanged.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$')
            || c == QLatin1Char('`'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QStringList pm2StopBlock(const ScriptTemplateModel &script)
{
    // With PM2 off, the block is a single echo and prints no step number, so the run shows no
    // [4/7] line.
    if (!script.usePm2)
        return {QStringLiteral(R"(echo -e "\nSkipping PM2 stop...")")};
    // An absent id or name becomes an empty string, and the -z test then skips that stop. Stop
    // failures are ignored with || true, so under set -e a process that is not running does not
    // end the script.
    const QString processId = quotedSlot(script.pm2ProcessId.value_or(QString()));
    const QString appName = quotedSlot(script.pm2AppName.value_or(QString()));
    return {
        QStringLiteral(R"(echo -e "\n${YELLOW}[4/7] Stopping PM2 process...${NC}")"),
        QString(),
        QStringLiteral(R"(if [ ! -z "%1" ]; then)").arg(processId),
        QStringLiteral(R"(    pm2 stop "%1" || true)").arg(processId),
        QStringLiteral("fi"),
        QString(),
        QStringLiteral(R"(if [ ! -z "%1" ]; then)").arg(appName),
        QStringLiteral(R"(    pm2 stop "%1" || true)").arg(appName),
        QStringLiteral("fi"),
        QString(),
        QStringLiteral(R"(echo -e "${GREEN}PM2 process stopped${NC}")"),
        QString(),
    };
}

QStringList pm2StartBlock(const ScriptTemplateModel &script)
{
    if (!script.usePm2)
        return {QStringLiteral(R"(echo -e "\nSkipping PM2 start...")")};
    // Only the app name is used here. restart is tried first, and if it fails the deployed output
    // is started under that name.
    const QString appName = quotedSlot(script.pm2AppName.value_or(QString()));
    return {
        QStringLiteral(R"(echo -e "\n${YELLOW}[7/7] Starting PM2 process...${NC}")"),
        QString(),
        QStringLiteral(R"(if [ ! -z "%1" ]; then)").arg(appName),
        QStringLiteral(
            R"(    pm2 restart "%1" || pm2 start "$DEPLOY_PATH/$OUTPUT_FILE_NAME" --name "%1")")
            .arg(appName),
        QStringLiteral("fi"),
        QString(),
        QStringLiteral("pm2 save || true"),
        QString(),
        QStringLiteral(R"(echo -e "${GREEN}PM2 process started${NC}")"),
        QString(),
    };
}

const QString banner
    = QStringLiteral(R"(echo -e "${BLUE}========================================${NC}")");
const QString rule = QStringLiteral("# ============================================");

// Four lines: the rule, "# " plus the title, the rule again, and a blank line.
QStringList section(const char *title)
{
    return {rule, QStringLiteral("# ") + QLatin1String(title), rule, QString()};
}

QString generate(const ScriptTemplateModel &script, const QString &token)
{
    QStringList lines;
    // What the run creates is private to the login user until the deployment itself, which
    // gets the user's own umask back (a new deploy folder must stay readable by the server).
    lines << QStringLiteral("#!/bin/bash") << QString() << QStringLiteral("set -e")
          << QStringLiteral("DEPLOY_UMASK=$(umask)") << QStringLiteral("umask 077") << QString();
    lines << rule << QStringLiteral("# Corvane Deployment Script") << rule << QString();
    lines << QStringLiteral(R"(RED='\033[0;31m')") << QStringLiteral(R"(GREEN='\033[0;32m')")
          << QStringLiteral(R"(YELLOW='\033[1;33m')") << QStringLiteral(R"(BLUE='\033[0;34m')")
          << QStringLiteral(R"(NC='\033[0m')") << QString();
    lines << banner
          << QStringLiteral(R"(echo -e "${GREEN}Deploying: %1${NC}")").arg(quotedSlot(script.name))
          << banner << QString();
    lines << section("CONFIG");
    // The token is escaped like every other value, so a token holding $ or a backtick is not
    // expanded when DEPLOY_TOKEN is assigned.
    lines << QStringLiteral(R"(REPO_URL="%1")").arg(quotedSlot(script.githubUrl))
          << QStringLiteral(R"(BRANCH="%1")").arg(quotedSlot(script.branch))
          << QStringLiteral(R"(DEPLOY_TOKEN="%1")").arg(quotedSlot(token)) << QString();
    lines << QStringLiteral(R"(DEPLOY_PATH="%1")").arg(quotedSlot(script.deployPath))
          << QStringLiteral(R"(BUILD_OUTPUT_PATH="%1")").arg(quotedSlot(script.buildOutputPath))
          << QStringLiteral(R"(OUTPUT_FILE_NAME="%1")").arg(quotedSlot(script.outputFileName))
          << QString();
    // Names nobody can guess or create first; the trap removes both on every way out, the
    // token's helper at once after the clone.
    lines << QStringLiteral(R"(ASKPASS_FILE="")")
          << QStringLiteral(R"(TEMP_DIR=$(mktemp -d /tmp/deploy_XXXXXXXXXX))")
          << QStringLiteral(R"(trap 'rm -rf "$TEMP_DIR" "$ASKPASS_FILE"' EXIT)")
          << QStringLiteral(R"(ASKPASS_FILE=$(mktemp /tmp/deploy_askpass_XXXXXXXXXX))")
          << QString();
    lines << section("CLONE REPOSITORY");
    lines
        << QStringLiteral(R"(echo -e "\n${YELLOW}[1/7] Cloning repository...${NC}")")
        << QString()
        // git asks the helper for the token, which reaches it in git's environment only:
        // never on a command line, in the URL or in the clone's .git/config.
        << QStringLiteral(R"(cat > "$ASKPASS_FILE" <<'ASKPASS')") << QStringLiteral("#!/bin/sh")
        << QStringLiteral(R"(case "$1" in)")
        << QStringLiteral("    Username*) echo x-access-token ;;")
        << QStringLiteral(R"(    *) printf '%s\n' "$DEPLOY_TOKEN" ;;)") << QStringLiteral("esac")
        << QStringLiteral("ASKPASS") << QStringLiteral(R"(chmod 700 "$ASKPASS_FILE")") << QString()
        << QStringLiteral(
               R"(DEPLOY_TOKEN="$DEPLOY_TOKEN" GIT_ASKPASS="$ASKPASS_FILE" git clone --branch "$BRANCH" "$REPO_URL" "$TEMP_DIR")")
        << QStringLiteral(R"(rm -f "$ASKPASS_FILE")") << QStringLiteral("unset DEPLOY_TOKEN")
        << QString() << QStringLiteral(R"(echo -e "${GREEN}Repository cloned successfully${NC}")")
        << QString() << QStringLiteral(R"(cd "$TEMP_DIR")") << QString();
    lines << section("INSTALL DEPENDENCIES");
    lines << QStringLiteral(R"(echo -e "\n${YELLOW}[2/7] Installing dependencies...${NC}")")
          << QString() << QStringLiteral(R"(if [ -f "package.json" ]; then)")
          << QStringLiteral("    npm install") << QStringLiteral("fi") << QString()
          << QStringLiteral(R"(if [ -f "pubspec.yaml" ]; then)")
          << QStringLiteral("    flutter pub get") << QStringLiteral("fi") << QString()
          << QStringLiteral(R"(echo -e "${GREEN}Dependencies installed${NC}")") << QString();
    lines << section("BUILD PROJECT");
    // buildCommand is added verbatim, without quotedSlot. Whatever it holds runs as shell code in
    // the cloned folder, and a failure stops the script under set -e.
    lines << QStringLiteral(R"(echo -e "\n${YELLOW}[3/7] Building project...${NC}")") << QString()
          << script.buildCommand << QString()
          << QStringLiteral(R"(echo -e "${GREEN}Build completed${NC}")") << QString();
    lines << section("STOP PM2");
    lines << pm2StopBlock(script) << QString();
    lines << section("CREATE BACKUP");
    // Restoring the saved umask before mkdir gives the deploy folder and everything copied later
    // the user's usual permissions rather than 077. The backup is copied with cp -r, so a folder
    // output is kept whole, under a name ending in _backup_ and the run's date and time.
    lines
        << QStringLiteral(R"(echo -e "\n${YELLOW}[5/7] Creating backup...${NC}")") << QString()
        << QStringLiteral(R"(umask "$DEPLOY_UMASK")")
        << QStringLiteral(R"(mkdir -p "$DEPLOY_PATH")") << QString()
        << QStringLiteral(R"(if [ -e "$DEPLOY_PATH/$OUTPUT_FILE_NAME" ]; then)")
        << QStringLiteral(
               R"x(    BACKUP_FILE="$DEPLOY_PATH/${OUTPUT_FILE_NAME}_backup_$(date +%Y%m%d_%H%M%S)")x")
        << QString()
        << QStringLiteral(R"(    cp -r "$DEPLOY_PATH/$OUTPUT_FILE_NAME" "$BACKUP_FILE")")
        << QString() << QStringLiteral(R"(    echo -e "${GREEN}Backup created: $BACKUP_FILE${NC}")")
        << QStringLiteral("fi") << QString();
    // A missing build output path ends the script with exit 1. This happens after the backup but
    // before the old output is removed.
    lines << section("DEPLOY BUILD FILES");
    // The old copy is gone before the new one lands (its backup exists by now): copying a
    // folder onto an existing one would put it inside instead. An empty output name names the
    // deploy folder itself, which is never removed.
    lines
        << QStringLiteral(R"(echo -e "\n${YELLOW}[6/7] Deploying files...${NC}")") << QString()
        << QStringLiteral(R"(if [ ! -e "$BUILD_OUTPUT_PATH" ]; then)")
        << QStringLiteral(R"(    echo -e "${RED}Build output not found: $BUILD_OUTPUT_PATH${NC}")")
        << QStringLiteral("    exit 1") << QStringLiteral("fi") << QString()
        << QStringLiteral("# Copy files")
        << QStringLiteral(R"(if [ -d "$BUILD_OUTPUT_PATH" ]; then)")
        << QStringLiteral(
               R"(    if [ -n "$OUTPUT_FILE_NAME" ]; then rm -rf "$DEPLOY_PATH/$OUTPUT_FILE_NAME"; fi; cp -r "$BUILD_OUTPUT_PATH" "$DEPLOY_PATH/$OUTPUT_FILE_NAME")")
        << QStringLiteral("else")
        << QStringLiteral(R"(    cp "$BUILD_OUTPUT_PATH" "$DEPLOY_PATH/$OUTPUT_FILE_NAME")")
        << QStringLiteral("fi") << QString()
        << QStringLiteral(R"(chmod -R 755 "$DEPLOY_PATH/$OUTPUT_FILE_NAME" || true)") << QString()
        << QStringLiteral(R"(echo -e "${GREEN}Deployment completed${NC}")") << QString();
    lines << section("START PM2");
    lines << pm2StartBlock(script) << QString();
    lines << section("CLEANUP");
    // The temporary clone is removed here on success; the EXIT trap set in the config section
    // removes it on every other way out too.
    lines << QStringLiteral(R"(rm -rf "$TEMP_DIR")") << QString()
          << QStringLiteral(R"(echo -e "\n${BLUE}========================================${NC}")")
          << QStringLiteral(R"(echo -e "${GREEN}Deployment Successful!${NC}")") << banner;
    // The joined text gets a trailing newline so the script ends with one.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString generateBashScript(const ScriptTemplateModel &script)
{
    // This version embeds the real token in DEPLOY_TOKEN.
    return generate(script, script.cloneToken());
}

QString generateMaskedBashScript(const ScriptTemplateModel &script)
{
    const QString token = script.cloneToken();
    // The token is replaced by as many U+2022 bullets as it has UTF-16 units. The preview shows
    // the token's length but not its value, and quotedSlot leaves bullets unchanged.
    return generate(script, QString(token.size(), QChar(0x2022)));
}

QString remotePath(const QString &templateName)
{
    // Example: "My App!" lowers to "my app!", spaces become "my_app!", and "!" becomes "_". The
    // result is remoteFolder + "/my_app__deploy.sh".
    QString stem = templateName.toLower();
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The loop works per UTF-16 unit, so each non-ASCII letter becomes an underscore and a
    // character outside the BMP becomes two.
    for (QChar &c : stem) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
                          || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return QString::fromUtf16(remoteFolder) + QLatin1Char('/') + stem
           + QStringLiteral("_deploy.sh");
}

QString shellQuoted(const QString &text)
{
    // Wraps the text in single quotes. Each embedded quote becomes '\'' (close, escaped quote,
    // reopen), so it's becomes 'it'\''s'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString runCommand(const QString &path)
{
    // The path is appended as is, without quoting. The part remotePath adds after the folder holds
    // only letters, digits, '.', '_' and '-'.
    return QStringLiteral("bash ") + path;
}

} // namespace corvane::core::deployscript
