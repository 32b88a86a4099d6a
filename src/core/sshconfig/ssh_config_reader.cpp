/*
 * Reads the user's OpenSSH client configuration into importable entries. SshConfigWalk reads the
 * main file and, depth first, every Include, recording each accepted setting with the Host lines
 * it stands under, plus each Host line with its origin. Match blocks and other keywords are passed
 * over, and problems become notes. read then takes each concrete Host pattern once, in file order,
 * and sshResolve builds its entry from the first matching value of every keyword. It expands and
 * checks the key and certificate paths and follows ProxyJump hops recursively up to maxJumpDepth.
 */
#include "core/sshconfig/ssh_config_reader.h"

#include "core/sshconfig/regular_file.h"
#include "core/sshconfig/ssh_certificate_file.h"
#include "core/sshconfig/ssh_config_line.h"
#include "core/sshconfig/ssh_key_file.h"
#include "core/sshconfig/ssh_pattern.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace corvane::core {

namespace {

// The Host lines a directive stands under, outermost first (an Include inside a Host block
// adds the block's patterns to every line of the included file): each must take in the host.
using SshConditions = QList<QStringList>;

// An empty list, as for a directive above the first Host line of the main file, holds for every
// host because all_of on nothing is true.
bool sshConditionsHold(const SshConditions &conditions, const QString &host)
{
    return std::all_of(conditions.cbegin(), conditions.cend(), [&host](const QStringList &line) {
        return SshPattern::hostMatches(line, host);
    });
}

// One accepted setting in reading order; its value was checked when read, so resolving can convert
// it without reporting errors again.
struct SshConfigDirective
{
    QString keyword;
    QString value;
    SshConditions conditions;
};

struct SshConfigHostLine
{
    QStringList patterns;
    SshConditions conditions; // its own patterns last
    QString origin;
};

// Gives the keyword in ssh's spelling for messages; a keyword not in the table comes back
// lower-cased as given.
QString sshKeywordName(const QString &keyword)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("host"), QStringLiteral("Host")},
        {QStringLiteral("hostname"), QStringLiteral("HostName")},
        {QStringLiteral("port"), QStringLiteral("Port")},
        {QStringLiteral("user"), QStringLiteral("User")},
        {QStringLiteral("identityfile"), QStringLiteral("IdentityFile")},
        {QStringLiteral("include"), QStringLiteral("Include")},
        {QStringLiteral("proxyjump"), QStringLiteral("ProxyJump")},
        {QStringLiteral("proxycommand"), QStringLiteral("ProxyCommand")},
        {QStringLiteral("certificatefile"), QStringLiteral("CertificateFile")},
        {QStringLiteral("serveraliveinterval"), QStringLiteral("ServerAliveInterval")},
        {QStringLiteral("serveralivecountmax"), QStringLiteral("ServerAliveCountMax")},
    };
    return names.value(keyword, keyword);
}

// An OpenSSH time value in seconds: a number, or numbers each with a unit (s, m, h, d, w),
// as in "90" or "1m30s".
std::optional<int> sshSeconds(const QString &value)
{
    static const QHash<QChar, qint64> units{{QLatin1Char('s'), 1},
                                            {QLatin1Char('m'), 60},
                                            {QLatin1Char('h'), 3600},
                                            {QLatin1Char('d'), 86400},
                                            {QLatin1Char('w'), 604800}};
    qint64 total = 0;
    QString digits;
    for (const QChar c : value.toLower()) {
        if (c.isDigit()) {
            digits += c;
            // Nine digits times the largest unit (604800) stays near 6e14, so no single group
            // overflows qint64 before the int check.
            if (digits.size() > 9)
                return std::nullopt;
            continue;
        }
        if (digits.isEmpty() || !units.contains(c))
            return std::nullopt;
        total += digits.toLongLong() * units.value(c);
        digits.clear();
    }
    // Without this an empty value would give 0 seconds.
    if (value.isEmpty())
        return std::nullopt;
    // Trailing digits without a unit count as seconds: "1m30" is 60 + 30 = 90.
    total += digits.toLongLong();
    if (total > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(total);
}

// Walks the configuration file by file in the order ssh reads it, collecting the values it
// sets, its Host lines and what had to be skipped.
class SshConfigWalk final
{
public:
    explicit SshConfigWalk(const SshConfigReader::Options &options)
        : m_options(options)
    {}

    // False when the file cannot be read; `why` says why.
    bool readFile(const QString &path, const SshConditions &outer, int depth, QString *why)
    {
        const RegularFile::Read file = RegularFile::read(path, SshConfigReader::largestFile);
        if (file.problem) {
            *why = file.tooLarge ? QStringLiteral("the file is too big to be a configuration")
                                 : *file.problem;
            return false;
        }
        // Loop detection compares canonical paths, so a symlink or a differently written name for
        // a file already open is still caught.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        m_reading << canonical;
        const QStringList lines = QString::fromUtf8(file.bytes).split(QLatin1Char('\n'));
        // Lines start under the including Host block's conditions; each Host line resets to those
        // plus its own patterns.
        SshConditions current = outer;
        bool inMatch = false;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QString at = origin(path, int(index) + 1);
            const SshConfigLine line = SshConfigLine::parse(lines[index]);
            if (line.problem) {
                note(at, *line.problem);
                continue;
            }
            if (line.isBlank())
                continue;
            if (line.keyword == QLatin1String("host")) {
                // A Host line without patterns takes in no host at all.
                if (line.arguments.isEmpty())
                    note(at, QStringLiteral("Host has no pattern"));
                current = outer;
                current << line.arguments;
                // A Host line also ends a skipped Match block.
                inMatch = false;
                m_hosts << SshConfigHostLine{line.arguments, current, at};
                continue;
            }
            if (line.keyword == QLatin1String("match")) {
                note(at, QStringLiteral("Match block skipped"));
                // Lines up to the next Host line are dropped rather than applied to every host.
                inMatch = true;
                continue;
            }
            if (inMatch)
                continue;
            if (line.keyword == QLatin1String("include"))
                include(line.arguments, at, current, depth);
            else
                setting(line, at, current);
        }
        // Removing the path again keeps m_reading the chain of files now open, so the same file
        // may still be included twice in sequence.
        m_reading.removeLast();
        return true;
    }

    // Kept in reading order across all files; resolving takes the first matching value per
    // keyword, so this order decides which value wins.
    QList<SshConfigDirective> directives;
    QStringList notes;

    const QList<SshConfigHostLine> &hosts() const { return m_hosts; }

private:
    void note(const QString &at, const QString &what) { notes << at + QStringLiteral(": ") + what; }

    QString origin(const QString &path, int line) const
    {
        if (path == m_options.configPath)
            return QStringLiteral("line %1").arg(line);
        const QString inSshDir = QDir(m_options.sshDir).relativeFilePath(path);
        const QString shown = inSshDir.startsWith(QLatin1String("..")) ? path : inSshDir;
        return QStringLiteral("%1 line %2").arg(shown).arg(line);
    }

    void setting(const SshConfigLine &line, const QString &at, const SshConditions &conditions)
    {
        static const QSet<QString> read{QStringLiteral("hostname"),
                                        QStringLiteral("port"),
                                        QStringLiteral("user"),
                                        QStringLiteral("identityfile"),
                                        QStringLiteral("proxyjump"),
                                        QStringLiteral("proxycommand"),
                                        QStringLiteral("certificatefile"),
                                        QStringLiteral("serveraliveinterval"),
                                        QStringLiteral("serveralivecountmax")};
        if (!read.contains(line.keyword))
            return; // ssh's other settings say nothing about how to reach and log in
        const QString name = sshKeywordName(line.keyword);
        if (line.arguments.isEmpty()) {
            note(at, name + QStringLiteral(" has no value"));
            return;
        }
        // A proxy command is a shell command line: all of it is the value.
        if (line.keyword == QLatin1String("proxycommand")) {
            directives << SshConfigDirective{
                line.keyword, line.arguments.join(QLatin1Char(' ')), conditions};
            return;
        }
        // Every other accepted keyword takes exactly one argument; extra ones drop the line with a
        // note.
        if (line.arguments.size() > 1) {
            note(at, name + QStringLiteral(" takes one value"));
            return;
        }
        const QString &value = line.arguments.first();
        // Ports are checked to 1..65535 here, so sshResolve converts them with toInt and no
        // further check.
        if (line.keyword == QLatin1String("port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                note(at, QStringLiteral("bad port \"%1\"").arg(value));
                return;
            }
        }
        if (line.keyword == QLatin1String("serveraliveinterval") && !sshSeconds(value)) {
            note(at, QStringLiteral("bad ServerAliveInterval \"%1\"").arg(value));
            return;
        }
        if (line.keyword == QLatin1String("serveralivecountmax")) {
            bool ok = false;
            // The count must be a whole number of at least 1.
            if (const int count = value.toInt(&ok); !ok || count < 1) {
                note(at, QStringLiteral("bad ServerAliveCountMax \"%1\"").arg(value));
                return;
            }
        }
        // A value is recorded even if an earlier line set the same keyword, because which one
        // applies depends on the host being resolved.
        directives << SshConfigDirective{line.keyword, value, conditions};
    }

    void include(const QStringList &arguments,
                 const QString &at,
                 const SshConditions &conditions,
                 int depth)
    {
        if (arguments.isEmpty()) {
            note(at, QStringLiteral("Include has no file"));
            return;
        }
        for (const QString &argument : arguments) {
            QString path = argument;
            // "~" and "~/..." start at homeDir, "~name" is refused, and any other relative path is
            // taken inside sshDir.
            if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
                path = m_options.homeDir + path.mid(1);
            } else if (path.startsWith(QLatin1Char('~'))) {
                note(at,
                     QStringLiteral("cannot read Include %1: another user's folder").arg(argument));
                continue;
            } else if (QDir::isRelativePath(path)) {
                path = QDir(m_options.sshDir).filePath(path);
            }
            // A wildcard that matches nothing includes nothing without a note, while a missing
            // plain path fails in readFile and is noted.
            const bool pattern = SshPattern::hasWildcard(path);
            const QStringList files = pattern ? glob(QDir::cleanPath(path)) : QStringList{path};
            for (const QString &file : files)
                includeFile(file, at, conditions, depth, pattern);
        }
    }

    void includeFile(const QString &file,
                     const QString &at,
                     const SshConditions &conditions,
                     int depth,
                     bool fromPattern)
    {
        const QFileInfo info(file);
        // A pattern that matches a folder is no file to read; ssh passes over it the same way.
        if (fromPattern && info.isDir())
            return;
        if (m_reading.contains(info.canonicalFilePath())) {
            note(at, QStringLiteral("Include loop: %1 is already being read").arg(file));
            return;
        }
        // The main file is depth 0 and each nested Include adds one; a file beyond maxIncludeDepth
        // is not read.
        if (depth + 1 > SshConfigReader::maxIncludeDepth) {
            note(at, QStringLiteral("Include nested too deeply: %1").arg(file));
            return;
        }
        QString why;
        // A failed Include only adds a note; the including file goes on being read.
        if (!readFile(file, conditions, depth + 1, &why))
            note(at, QStringLiteral("cannot read Include %1: %2").arg(file, why));
    }

    // The files an absolute wildcard path names, in lexical order; as in the shell, "*" and
    // "?" do not match a leading dot.
    static QStringList glob(const QString &pattern)
    {
        QStringList found{QStringLiteral("/")};
        const QStringList parts = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            QStringList next;
            for (const QString &folder : std::as_const(found)) {
                const QDir dir(folder);
                if (!SshPattern::hasWildcard(part)) {
                    if (QFileInfo::exists(dir.filePath(part)))
                        next << dir.filePath(part);
                    continue;
                }
                const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden
                                                            | QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name);
                for (const QString &name : names) {
                    if (name.startsWith(QLatin1Char('.')) && !part.startsWith(QLatin1Char('.')))
                        continue;
                    if (SshPattern::matches(part, name, Qt::CaseSensitive))
                        next << dir.filePath(name);
                }
            }
            found = next;
        }
        // Sorting whole paths puts matches from different folders into one lexical order.
        found.sort();
        return found;
    }

    // Only a reference: the Options passed in must outlive the walk, as read's parameter does.
    const SshConfigReader::Options &m_options;
    QList<SshConfigHostLine> m_hosts;
    QStringList m_reading; // the include chain, to stop loops
};

// Expands "~", ${VARIABLE} and the %-tokens that are known before connecting; nullopt and
// `why` when the path needs one that is not.
std::optional<QString> sshExpandPath(const QString &value,
                                     const QHash<QChar, QString> &tokens,
                                     const QString &home,
                                     QString *why)
{
    QString path = value;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        path = home + path.mid(1);
    } else if (path.startsWith(QLatin1Char('~'))) {
        *why = QStringLiteral("%1 names another user's home folder").arg(value);
        return std::nullopt;
    }
    QString expanded;
    for (qsizetype at = 0; at < path.size(); ++at) {
        const QChar c = path[at];
        // A "%" as the last character falls through and stays literal. E.g. "%d/.ssh/id_%r" with
        // home /home/u and user git becomes "/home/u/.ssh/id_git".
        if (c == QLatin1Char('%') && at + 1 < path.size()) {
            const QChar token = path[++at];
            if (token == QLatin1Char('%')) {
                expanded += token;
            } else if (tokens.contains(token)) {
                expanded += tokens.value(token);
            } else {
                *why = QStringLiteral("%%1 in %2 is only known while connecting")
                           .arg(QString(token), value);
                return std::nullopt;
            }
        } else if (c == QLatin1Char('$') && path.mid(at + 1, 1) == QLatin1String("{")) {
            const qsizetype close = path.indexOf(QLatin1Char('}'), at);
            const QString name = close < 0 ? QString() : path.sliced(at + 2, close - at - 2);
            if (name.isEmpty() || !qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
                *why = QStringLiteral("%1 uses an environment variable that is not set").arg(value);
                return std::nullopt;
            }
            expanded += qEnvironmentVariable(name.toLocal8Bit().constData());
            at = close;
        } else {
            expanded += c;
        }
    }
    // ssh would look in its working folder, which for someone at a shell is usually home.
    if (QDir::isRelativePath(expanded))
        expanded = QDir(home).filePath(expanded);
    return expanded;
}

// HostName knows only "%h", the alias, and "%%"; anything else stays as written.
QString sshExpandHostName(const QString &value, const QString &alias)
{
    QString expanded;
    for (qsizetype at = 0; at < value.size(); ++at) {
        // E.g. HostName %h.example.com for alias web gives web.example.com, and "%%" gives "%".
        if (value[at] == QLatin1Char('%') && at + 1 < value.size()) {
            const QChar token = value[at + 1];
            if (token == QLatin1Char('%') || token == QLatin1Char('h')) {
                expanded += token == QLatin1Char('h') ? alias : QStringLiteral("%");
                ++at;
                continue;
            }
        }
        expanded += value[at];
    }
    return expanded;
}

// ssh gives up on longer chains of jump hosts as well; a loop in the config ends here too.
constexpr int maxJumpDepth = 8;

struct SshJumpTarget
{
    QString user;
    QString host;
    std::optional<int> port;
};

// One hop of ProxyJump: "[user@]host[:port]" or "ssh://[user@]host[:port]", the host in
// brackets when it is an IPv6 address.
std::optional<SshJumpTarget> sshParseJump(QString text)
{
    // The last "@" splits, so a user name may itself contain "@". "[::1]:2222" gives host ::1 and
    // port 2222, "host:" gives no port, and two or more colons without brackets are a bare IPv6
    // host.
    if (text.startsWith(QLatin1String("ssh://")))
        text = text.mid(6);
    SshJumpTarget target;
    if (const qsizetype at = text.lastIndexOf(QLatin1Char('@')); at >= 0) {
        target.user = text.left(at);
        text = text.mid(at + 1);
    }
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        target.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return std::nullopt;
        portText = rest.mid(1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        target.host = text.section(QLatin1Char(':'), 0, 0);
        portText = text.section(QLatin1Char(':'), 1);
    } else {
        target.host = text;
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return std::nullopt;
        target.port = port;
    }
    if (target.host.isEmpty())
        return std::nullopt;
    return target;
}

// Declared ahead because sshResolve and sshResolveJumps call each other for nested hops.
SshConfigEntry sshResolve(const QString &alias,
                          const QString &origin,
                          const QList<SshConfigDirective> &directives,
                          const SshConfigReader::Options &options,
                          int depth = 0);

// The chain a ProxyJump value names, or nothing when a hop cannot be understood.
std::optional<std::vector<SshConfigEntry>>
sshResolveJumps(const QString &value,
                const QString &origin,
                const QList<SshConfigDirective> &directives,
                const SshConfigReader::Options &options,
                int depth)
{
    // Each nested hop adds one to depth, so a cycle such as a jumping via b and b via a ends here.
    // The caller then reports the value as a proxy it cannot follow.
    if (depth >= maxJumpDepth)
        return std::nullopt;
    std::vector<SshConfigEntry> chain;
    for (const QString &hop : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<SshJumpTarget> target = sshParseJump(hop.trimmed());
        if (!target)
            return std::nullopt;
        // The hop is resolved under its own host name so that its Host block applies; a user or
        // port written in the ProxyJump value then overrides that block.
        SshConfigEntry entry = sshResolve(target->host, origin, directives, options, depth + 1);
        // A hop that needs ProxyCommand, or whose own jumps could not be resolved, makes the whole
        // chain unusable.
        if (entry.proxy)
            return std::nullopt;
        if (!target->user.isEmpty())
            entry.user = target->user;
        if (target->port)
            entry.port = *target->port;
        // The hop's own jump hosts lead to it, so they come first.
        chain.insert(chain.end(), entry.jumpHosts.begin(), entry.jumpHosts.end());
        chain.push_back(std::move(entry));
    }
    // A value of only commas yields no hops and counts as not understood.
    if (chain.empty())
        return std::nullopt;
    return chain;
}

SshConfigEntry sshResolve(const QString &alias,
                          const QString &origin,
                          const QList<SshConfigDirective> &directives,
                          const SshConfigReader::Options &options,
                          int depth)
{
    // For each keyword the earliest directive whose conditions all match the alias wins, e.g.
    // "Host web" with Port 2222 above "Host *" with Port 22 gives 2222.
    QHash<QString, QString> first;
    for (const SshConfigDirective &directive : directives) {
        if (!first.contains(directive.keyword) && sshConditionsHold(directive.conditions, alias))
            first.insert(directive.keyword, directive.value);
    }
    SshConfigEntry entry;
    entry.alias = alias;
    entry.origin = origin;
    entry.hostName = alias;
    if (const QString name = first.value(QStringLiteral("hostname")); !name.isEmpty())
        entry.hostName = sshExpandHostName(name, alias);
    if (first.contains(QStringLiteral("port")))
        entry.port = first.value(QStringLiteral("port")).toInt();
    entry.user = first.value(QStringLiteral("user"), options.localUser);
    // "none" switches a proxy off, like a Host * default that a host opts out of.
    for (const QString &keyword : {QStringLiteral("proxyjump"), QStringLiteral("proxycommand")}) {
        const QString proxy = first.value(keyword);
        if (!proxy.isEmpty() && proxy.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
            if (keyword == QLatin1String("proxyjump")) {
                auto chain = sshResolveJumps(proxy, origin, directives, options, depth);
                if (chain) {
                    entry.jumpHosts = std::move(*chain);
                    break;
                }
            }
            entry.proxy = sshKeywordName(keyword) + QLatin1Char(' ') + proxy;
            break;
        }
    }

    // The value was already checked by the same parser while walking, so this stays set.
    if (first.contains(QStringLiteral("serveraliveinterval")))
        entry.serverAliveInterval = sshSeconds(first.value(QStringLiteral("serveraliveinterval")));
    if (first.contains(QStringLiteral("serveralivecountmax")))
        entry.serverAliveCountMax = first.value(QStringLiteral("serveralivecountmax")).toInt();

    const QString identity = first.value(QStringLiteral("identityfile"));
    // With no IdentityFile or with "none", neither a key nor a certificate is looked for.
    if (identity.isEmpty() || identity.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return entry;
    // Only tokens known before connecting; %h, %r and %p use the values already resolved above,
    // and any other token makes sshExpandPath fail.
    const QHash<QChar, QString> tokens{
        {QLatin1Char('d'), options.homeDir},
        {QLatin1Char('u'), options.localUser},
        {QLatin1Char('h'), entry.hostName},
        {QLatin1Char('r'), entry.user},
        {QLatin1Char('p'), QString::number(entry.port)},
        {QLatin1Char('n'), alias},
        {QLatin1Char('l'), options.localHost},
        {QLatin1Char('L'), options.localHost.section(QLatin1Char('.'), 0, 0)},
    };
    QString why;
    const std::optional<QString> path = sshExpandPath(identity, tokens, options.homeDir, &why);
    // On failure the path is kept as written, so the user sees what the configuration said.
    entry.identityFile = path.value_or(identity);
    if (!path) {
        entry.keyProblem = why;
        return entry;
    }
    // A key problem ends here, so no certificate is looked for without a usable key.
    const SshKeyFile key = SshKeyFile::load(*path);
    entry.keyProblem = key.problem;
    entry.keyNeedsPassphrase = key.needsPassphrase;
    if (key.problem)
        return entry;

    // As ssh does, a key without a CertificateFile is offered with the certificate beside it.
    const QString certificate = first.value(QStringLiteral("certificatefile"));
    // The file beside the key is taken only when it exists, so its absence is no problem; a
    // CertificateFile that is written out must load.
    if (certificate.isEmpty()) {
        const QString beside = SshCertificateFile::besideKey(*path);
        if (QFileInfo::exists(beside))
            entry.certificateFile = beside;
    } else {
        const std::optional<QString> certificatePath
            = sshExpandPath(certificate, tokens, options.homeDir, &why);
        entry.certificateFile = certificatePath.value_or(certificate);
        if (!certificatePath) {
            entry.certificateProblem = why;
            return entry;
        }
    }
    if (!entry.certificateFile.isEmpty())
        entry.certificateProblem = SshCertificateFile::load(entry.certificateFile).problem;
    return entry;
}

} // namespace

SshConfigReader::Options SshConfigReader::forCurrentUser()
{
    Options options;
    options.homeDir = QDir::homePath();
    options.sshDir = QDir(options.homeDir).filePath(QStringLiteral(".ssh"));
    options.configPath = QDir(options.sshDir).filePath(QStringLiteral("config"));
    // USER, else LOGNAME, else the name of the home folder.
    options.localUser = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    if (options.localUser.isEmpty())
        options.localUser = QDir(options.homeDir).dirName();
    options.localHost = QSysInfo::machineHostName();
    return options;
}

SshConfigScan SshConfigReader::read(const Options &options)
{
    SshConfigScan scan;
    scan.path = options.configPath;
    // A missing configuration gives an empty scan with fileFound false and no notes.
    scan.fileFound = QFileInfo::exists(options.configPath);
    if (!scan.fileFound)
        return scan;

    SshConfigWalk walk(options);
    QString why;
    // If the main file cannot be read, the scan holds just this note and no entries.
    if (!walk.readFile(options.configPath, {}, 0, &why)) {
        scan.notes << QStringLiteral("cannot read %1: %2").arg(options.configPath, why);
        return scan;
    }
    scan.notes = walk.notes;
    QSet<QString> offered;
    for (const SshConfigHostLine &line : walk.hosts()) {
        for (const QString &pattern : line.patterns) {
            // Aliases are compared lower-cased, so only the first Host line naming a host offers
            // it, while the entry keeps the pattern's own case.
            const QString alias = pattern.toLower();
            if (!SshPattern::isConcrete(pattern) || offered.contains(alias))
                continue;
            // "Host web !web", or a Host line in a file included under another host's block:
            // ssh would never apply it to this name.
            if (!sshConditionsHold(line.conditions, pattern))
                continue;
            offered.insert(alias);
            scan.entries << sshResolve(pattern, line.origin, walk.directives, options);
        }
    }
    return scan;
}

QCoro::Task<SshConfigScan> SshConfigReader::readLater(Options options)
{
    // read runs on QtConcurrent's thread pool with its own copy of the options, which the walk's
    // reference relies on, and the coroutine resumes when the future finishes.
    auto reading = QtConcurrent::run([options] { return read(options); });
    const SshConfigScan scan = co_await reading;
    co_return scan;
}

} // namespace corvane::core
