// The OpenSSH client configuration as ssh reads it: keyword forms, quoting and comments, Host
// lines and wildcards, first value wins, Include with its paths and bounds, Match skipped,
// and every unusable line noted rather than fatal. Each case writes a small ~/.ssh into a
// temporary home folder.
#include "core/sshconfig/ssh_config_line.h"
#include "core/sshconfig/ssh_config_reader.h"
#include "core/sshconfig/ssh_key_file.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::core;

namespace {

// A fake key in OpenSSH's format whose header names the cipher; nothing past it is read.
QString sshConfigTestKey(const QByteArray &cipher)
{
    QByteArray body("openssh-key-v1", 15);
    char length[4];
    qToBigEndian<quint32>(quint32(cipher.size()), length);
    body.append(length, 4).append(cipher).append(QByteArray(40, '\x07'));
    return QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n%1\n"
                          "-----END OPENSSH PRIVATE KEY-----\n")
        .arg(QString::fromLatin1(body.toBase64()));
}

// A certificate line of the OpenSSH layout up to its validity window; the signature that
// would follow is not read here.
QString sshConfigTestCertificate()
{
    const auto string = [](const QByteArray &value) {
        char length[4];
        qToBigEndian<quint32>(quint32(value.size()), length);
        return QByteArray(length, 4) + value;
    };
    const auto uint64 = [](quint64 value) {
        char bytes[8];
        qToBigEndian<quint64>(value, bytes);
        return QByteArray(bytes, 8);
    };
    const QByteArray type("ssh-ed25519-cert-v01@openssh.com");
    const QByteArray blob = string(type) + string(QByteArray(32, 'n')) + string(QByteArray(32, 'k'))
                            + uint64(1) + QByteArray("\0\0\0\1", 4) + string("me@desk")
                            + string(string("me")) + uint64(0) + uint64(~quint64(0));
    return QString::fromLatin1(type + ' ' + blob.toBase64() + " me@desk\n");
}

// A home folder with the files given as path, text, path, text, ...
struct SshConfigHome
{
    explicit SshConfigHome(const QStringList &files)
    {
        for (qsizetype at = 0; at + 1 < files.size(); at += 2) {
            const QString path = dir.filePath(files[at]);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qWarning("Cannot write %s", qPrintable(path));
            file.write(files[at + 1].toUtf8());
        }
        options.homeDir = dir.path();
        options.sshDir = dir.filePath(QStringLiteral(".ssh"));
        options.configPath = dir.filePath(QStringLiteral(".ssh/config"));
        options.localUser = QStringLiteral("me");
        options.localHost = QStringLiteral("desk.example.org");
    }

    // The home folder written as "~", so expectations do not depend on where it is.
    QString shown(QString text) const { return text.replace(dir.path(), QStringLiteral("~")); }

    // "alias user@host:port key", the key marked "(unusable)" or "(passphrase)", then any
    // proxy ssh would go through and the jump hosts ("alias=user@host:port") of ProxyJump.
    QStringList entries(const SshConfigScan &scan) const
    {
        QStringList shownEntries;
        for (const SshConfigEntry &entry : scan.entries) {
            QString line = QStringLiteral("%1 %2@%3:%4")
                               .arg(entry.alias, entry.user, entry.hostName)
                               .arg(entry.port);
            if (!entry.identityFile.isEmpty())
                line += QLatin1Char(' ') + shown(entry.identityFile);
            if (entry.keyProblem)
                line += QStringLiteral(" (unusable)");
            if (entry.keyNeedsPassphrase)
                line += QStringLiteral(" (passphrase)");
            if (!entry.certificateFile.isEmpty())
                line += QStringLiteral(" cert ") + shown(entry.certificateFile);
            if (entry.certificateProblem)
                line += QStringLiteral(" (unusable)");
            if (entry.serverAliveInterval || entry.serverAliveCountMax)
                line += QStringLiteral(" alive %1x%2")
                            .arg(entry.serverAliveInterval.value_or(-1))
                            .arg(entry.serverAliveCountMax.value_or(-1));
            if (entry.proxy)
                line += QStringLiteral(" via ") + *entry.proxy;
            QStringList hops;
            for (const SshConfigEntry &hop : entry.jumpHosts)
                hops << QStringLiteral("%1=%2@%3:%4")
                            .arg(hop.alias, hop.user, hop.hostName)
                            .arg(hop.port);
            if (!hops.isEmpty())
                line += QStringLiteral(" through ") + hops.join(QLatin1Char(','));
            shownEntries << line;
        }
        return shownEntries;
    }

    QTemporaryDir dir;
    SshConfigReader::Options options;
};

} // namespace

class TestSshConfigReader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineSyntax_data();
    void lineSyntax();
    void hostsAndValues_data();
    void hostsAndValues();
    void includeDepthIsBounded();
    void missingConfigIsNoFailure();
    void keyFiles_data();
    void keyFiles();
    void readsOffTheCallingThread();
    void specialFilesAreSkipped();
};

void TestSshConfigReader::lineSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    const QStringList none;
    QTest::newRow("blank") << "   \t" << QString() << none << QString();
    QTest::newRow("comment") << "  # Host x" << QString() << none << QString();
    QTest::newRow("keyword case") << "HostName Example.COM"
                                  << "hostname" << QStringList{"Example.COM"} << QString();
    QTest::newRow("equals") << "Port=2222"
                            << "port" << QStringList{"2222"} << QString();
    QTest::newRow("spaced equals") << "  User =  deploy "
                                   << "user" << QStringList{"deploy"} << QString();
    QTest::newRow("several") << "Host a b\tc"
                             << "host" << QStringList{"a", "b", "c"} << QString();
    QTest::newRow("double quotes") << "IdentityFile \"~/my keys/id\""
                                   << "identityfile" << QStringList{"~/my keys/id"} << QString();
    QTest::newRow("single quotes") << "User 'a b'"
                                   << "user" << QStringList{"a b"} << QString();
    QTest::newRow("escaped quote") << R"(User "say \"hi\"")"
                                   << "user" << QStringList{R"(say "hi")"} << QString();
    QTest::newRow("trailing comment") << "Port 22 # the usual"
                                      << "port" << QStringList{"22"} << QString();
    QTest::newRow("hash inside a word") << "User a#b"
                                        << "user" << QStringList{"a#b"} << QString();
    QTest::newRow("open quote") << "User \"ops" << QString() << none
                                << QStringLiteral("a quote is not closed");
    QTest::newRow("no keyword") << "= value" << QString() << none
                                << QStringLiteral("no keyword before \"=\"");
}

void TestSshConfigReader::lineSyntax()
{
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);

    const SshConfigLine line = SshConfigLine::parse(text);
    QCOMPARE(line.problem.value_or(QString()), problem);
    if (!problem.isEmpty())
        return;
    QCOMPARE(line.keyword, keyword);
    QCOMPARE(line.arguments, arguments);
}

void TestSshConfigReader::hostsAndValues_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("notes");

    const QString config = QStringLiteral(".ssh/config");
    const QString key = sshConfigTestKey("none");

    QTest::newRow("defaults: alias, 22, local user")
        << QStringList{config, "Host plain\n"} << QStringList{"plain me@plain:22"} << QStringList();

    QTest::newRow("keyword forms, quotes, comments, several aliases")
        << QStringList{config,
                       "# servers at work\n"
                       "HOST=alpha beta   # two names\n"
                       "  hostname = \"alpha.example.com\"\n"
                       "\tPort=2200\n"
                       "  User \"ops team\"\n"}
        << QStringList{"alpha ops team@alpha.example.com:2200",
                       "beta ops team@alpha.example.com:2200"}
        << QStringList();

    QTest::newRow("wildcards and negations are not offered")
        << QStringList{config,
                       "Host *\n  User admin\n"
                       "Host web *.internal !bastion db?\n  Port 2022\n"
                       "Host db\nHost bastion\nHost ?x\n"}
        << QStringList{"web admin@web:2022", "db admin@db:22", "bastion admin@bastion:22"}
        << QStringList();

    QTest::newRow("first value wins, later Host * fills the rest")
        << QStringList{config,
                       "Host app\n  User first\n  User second\n"
                       "Host app\n  Port 2201\n"
                       "Host *\n  Port 9999\n  User fallback\n  HostName %h.example.net\n"}
        << QStringList{"app first@app.example.net:2201"} << QStringList();

    QTest::newRow("earlier Host * wins over a later specific value")
        << QStringList{config, "Host *\n  Port 2000\nHost early\n  Port 3000\n"}
        << QStringList{"early me@early:2000"} << QStringList();

    QTest::newRow("wildcard blocks apply to matching aliases")
        << QStringList{config,
                       "Host db.prod\nHost *.prod !web.prod\n  User dba\n"
                       "Host web.prod\n"}
        << QStringList{"db.prod dba@db.prod:22", "web.prod me@web.prod:22"} << QStringList();

    QTest::newRow("a name only negated is not offered")
        << QStringList{config, "Host lost !lost\n"} << QStringList() << QStringList();

    QTest::newRow("Match blocks skipped")
        << QStringList{config,
                       "Match host web exec \"true\"\n  User matched\n"
                       "Host web\n  User plain\n"
                       "Match all\n  Port 1\n"}
        << QStringList{"web plain@web:22"}
        << QStringList{"line 1: Match block skipped", "line 5: Match block skipped"};

    QTest::newRow("malformed lines skipped with a note")
        << QStringList{config,
                       "Host ok\n"
                       "  Port 70000\n"
                       "  Port abc\n"
                       "  Port 2022\n"
                       "  HostName\n"
                       "  User \"unterminated\n"
                       "  =value\n"
                       "  IdentityFile a b\n"
                       "  ForwardAgent yes\n"
                       "Host\n"
                       "  User nobody-gets-this\n"}
        << QStringList{"ok me@ok:2022"}
        << QStringList{"line 2: bad port \"70000\"",
                       "line 3: bad port \"abc\"",
                       "line 5: HostName has no value",
                       "line 6: a quote is not closed",
                       "line 7: no keyword before \"=\"",
                       "line 8: IdentityFile takes one value",
                       "line 10: Host has no pattern"};

    QTest::newRow("Include: glob in lexical order, relative to ~/.ssh, blocks end with the file")
        << QStringList{config,
                       "Include conf.d/*.conf\nHost main\n",
                       ".ssh/conf.d/b.conf",
                       "Host bee\n",
                       ".ssh/conf.d/a.conf",
                       "Host ay\n  Port 2\n",
                       ".ssh/conf.d/skip.txt",
                       "Host nope\n",
                       ".ssh/conf.d/.hidden.conf",
                       "Host hidden\n"}
        << QStringList{"ay me@ay:2", "bee me@bee:22", "main me@main:22"} << QStringList();

    QTest::newRow("Include: home and several files on one line")
        << QStringList{config,
                       "Include ~/other/one \"other two\"\n",
                       "other/one",
                       "Host one\n",
                       ".ssh/other two",
                       "Host two\n"}
        << QStringList{"one me@one:22", "two me@two:22"} << QStringList();

    QTest::newRow("Include inside a Host block applies to that host only")
        << QStringList{config,
                       "Host work\n  Include work.conf\nHost other\n",
                       ".ssh/work.conf",
                       "User worker\nHost db\n  Port 5\n"}
        << QStringList{"work worker@work:22", "other me@other:22"} << QStringList();

    QTest::newRow("Include loop stops")
        << QStringList{config,
                       "Include loop.conf\nInclude config\nHost top\n",
                       ".ssh/loop.conf",
                       "Include config\nHost looped\n"}
        << QStringList{"looped me@looped:22", "top me@top:22"}
        << QStringList{"loop.conf line 1: Include loop: ~/.ssh/config is already being read",
                       "line 2: Include loop: ~/.ssh/config is already being read"};

    QTest::newRow("unreadable Include noted, the rest read")
        << QStringList{config, "Include missing.conf conf.d\nHost after\n", ".ssh/conf.d/x", ""}
        << QStringList{"after me@after:22"}
        << QStringList{"line 1: cannot read Include ~/.ssh/missing.conf: No such file or directory",
                       "line 1: cannot read Include ~/.ssh/conf.d: it is a folder"};

    QTest::newRow("IdentityFile: first one, ~, tokens, relative, unusable")
        << QStringList{config,
                       "Host key1\n  HostName k.example.com\n  User kuser\n"
                       "  IdentityFile ~/keys/%r@%h_%u\n  IdentityFile ~/keys/second\n"
                       "Host key2\n  IdentityFile %d/keys/plain\n"
                       "Host key3\n  IdentityFile ~/keys/%C\n"
                       "Host key4\n  IdentityFile keys/plain\n"
                       "Host key5\n  IdentityFile ~/keys/absent\n"
                       "Host key6\n  IdentityFile ~/keys/id.pub\n"
                       "Host key7\n  IdentityFile none\n"
                       "Host key8\n  IdentityFile ~/keys/locked\n",
                       "keys/kuser@k.example.com_me",
                       key,
                       "keys/second",
                       key,
                       "keys/plain",
                       key,
                       "keys/id.pub",
                       "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI me@desk\n",
                       "keys/locked",
                       sshConfigTestKey("aes256-ctr")}
        << QStringList{"key1 kuser@k.example.com:22 ~/keys/kuser@k.example.com_me",
                       "key2 me@key2:22 ~/keys/plain",
                       "key3 me@key3:22 ~/keys/%C (unusable)",
                       "key4 me@key4:22 ~/keys/plain",
                       "key5 me@key5:22 ~/keys/absent (unusable)",
                       "key6 me@key6:22 ~/keys/id.pub (unusable)",
                       "key7 me@key7:22",
                       "key8 me@key8:22 ~/keys/locked (passphrase)"}
        << QStringList();

    QTest::newRow("proxies are told, \"none\" is none")
        << QStringList{config,
                       "Host inner\n  ProxyJump bastion\n"
                       "Host cmd\n  ProxyCommand ssh -W %h:%p gw\n"
                       "Host direct\n  ProxyJump none\n"
                       "Host *.lan\n  ProxyJump lan-gw\n"
                       "Host nas.lan\n"}
        << QStringList{"inner me@inner:22 through bastion=me@bastion:22",
                       "cmd me@cmd:22 via ProxyCommand ssh -W %h:%p gw",
                       "direct me@direct:22",
                       "nas.lan me@nas.lan:22 through lan-gw=me@lan-gw:22"}
        << QStringList();

    QTest::newRow("ProxyJump chains resolve each hop as ssh connects to it")
        << QStringList{config,
                       "Host edge\n  HostName edge.example.com\n  User gate\n  Port 2201\n"
                       "Host core\n  HostName 10.0.0.2\n  ProxyJump edge\n"
                       "Host app\n  ProxyJump edge,ops@10.0.0.9:2222\n"
                       "Host deep\n  ProxyJump core\n"
                       "Host uri\n  ProxyJump ssh://root@[fd00::1]:2022,edge:22\n"
                       "Host broken\n  ProxyJump edge:notaport\n"
                       "Host viacmd\n  ProxyJump cmdgw\n"
                       "Host cmdgw\n  ProxyCommand nc gw 22\n"}
        << QStringList{"edge gate@edge.example.com:2201",
                       "core me@10.0.0.2:22 through edge=gate@edge.example.com:2201",
                       "app me@app:22 through edge=gate@edge.example.com:2201,"
                       "10.0.0.9=ops@10.0.0.9:2222",
                       "deep me@deep:22 through edge=gate@edge.example.com:2201,"
                       "core=me@10.0.0.2:22",
                       "uri me@uri:22 through fd00::1=root@fd00::1:2022,"
                       "edge=gate@edge.example.com:22",
                       "broken me@broken:22 via ProxyJump edge:notaport",
                       "viacmd me@viacmd:22 via ProxyJump cmdgw",
                       "cmdgw me@cmdgw:22 via ProxyCommand nc gw 22"}
        << QStringList();

    QTest::newRow("keep-alive: seconds with units, count; bad values noted")
        << QStringList{config,
                       "Host slow\n  ServerAliveInterval 1m30s\n  ServerAliveCountMax 5\n"
                       "Host odd\n  ServerAliveInterval soon\n  ServerAliveCountMax 0\n"
                       "Host off\n  ServerAliveInterval 0\n"
                       "Host *\n  ServerAliveInterval 15\n"}
        << QStringList{"slow me@slow:22 alive 90x5",
                       "odd me@odd:22 alive 15x-1",
                       "off me@off:22 alive 0x-1"}
        << QStringList{"line 5: bad ServerAliveInterval \"soon\"",
                       "line 6: bad ServerAliveCountMax \"0\""};

    const QString certificate = sshConfigTestCertificate();
    QTest::newRow("certificate beside the key, or as CertificateFile names it")
        << QStringList{config,
                       "Host beside\n  IdentityFile ~/.ssh/id\n"
                       "Host named\n  IdentityFile ~/.ssh/id\n"
                       "  CertificateFile ~/.ssh/%h-cert\n"
                       "Host missing\n  IdentityFile ~/.ssh/id\n"
                       "  CertificateFile ~/.ssh/absent-cert.pub\n"
                       "Host notcert\n  IdentityFile ~/.ssh/id\n  CertificateFile ~/.ssh/id\n",
                       ".ssh/id",
                       key,
                       ".ssh/id-cert.pub",
                       certificate,
                       ".ssh/named-cert",
                       certificate}
        << QStringList{"beside me@beside:22 ~/.ssh/id cert ~/.ssh/id-cert.pub",
                       "named me@named:22 ~/.ssh/id cert ~/.ssh/named-cert",
                       "missing me@missing:22 ~/.ssh/id cert ~/.ssh/absent-cert.pub (unusable)",
                       "notcert me@notcert:22 ~/.ssh/id cert ~/.ssh/id (unusable)"}
        << QStringList();

    QTest::newRow("an alias named twice is offered once, where it first stands")
        << QStringList{config, "Host twice\n  Port 1001\nHost other TWICE\n  Port 1002\n"}
        << QStringList{"twice me@twice:1001", "other me@other:1002"} << QStringList();
}

void TestSshConfigReader::hostsAndValues()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, notes);

    const SshConfigHome home(files);
    const SshConfigScan scan = SshConfigReader::read(home.options);
    QVERIFY(scan.fileFound);
    QCOMPARE(home.entries(scan), entries);
    QStringList shownNotes;
    for (const QString &note : scan.notes)
        shownNotes << home.shown(note);
    QCOMPARE(shownNotes, notes);
}

void TestSshConfigReader::includeDepthIsBounded()
{
    // Each file includes the next, far deeper than ssh would follow.
    QStringList files{QStringLiteral(".ssh/config"), QStringLiteral("Include level1\nHost top\n")};
    for (int level = 1; level <= 20; ++level) {
        files << QStringLiteral(".ssh/level%1").arg(level)
              << QStringLiteral("Include level%1\nHost host%2\n").arg(level + 1).arg(level);
    }
    const SshConfigHome home(files);
    const SshConfigScan scan = SshConfigReader::read(home.options);

    QCOMPARE(scan.notes,
             QStringList{QStringLiteral("level16 line 1: Include nested too deeply: %1")
                             .arg(home.dir.filePath(QStringLiteral(".ssh/level17")))});
    const QStringList shown = home.entries(scan);
    QCOMPARE(shown.size(), 17);
    QCOMPARE(shown.first(), QStringLiteral("host16 me@host16:22"));
    QCOMPARE(shown.last(), QStringLiteral("top me@top:22"));
}

void TestSshConfigReader::missingConfigIsNoFailure()
{
    const SshConfigHome home({});
    const SshConfigScan scan = SshConfigReader::read(home.options);
    QVERIFY(!scan.fileFound);
    QVERIFY(scan.entries.isEmpty());
    QVERIFY(scan.notes.isEmpty());
    QCOMPARE(scan.path, home.options.configPath);
}

void TestSshConfigReader::keyFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("needsPassphrase");

    QTest::newRow("OpenSSH, clear") << sshConfigTestKey("none") << true << false;
    QTest::newRow("OpenSSH, encrypted") << sshConfigTestKey("aes256-ctr") << true << true;
    QTest::newRow("PEM, clear") << "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n"
                                   "-----END RSA PRIVATE KEY-----\n"
                                << true << false;
    QTest::newRow("PEM, encrypted") << "-----BEGIN RSA PRIVATE KEY-----\n"
                                       "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\nMIIE\n"
                                       "-----END RSA PRIVATE KEY-----\n"
                                    << true << true;
    QTest::newRow("PKCS#8, encrypted") << "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIE\n"
                                          "-----END ENCRYPTED PRIVATE KEY-----\n"
                                       << true << true;
    QTest::newRow("public key") << "ssh-ed25519 AAAAC3Nza me@desk\n" << false << false;
    QTest::newRow("too big") << "-----BEGIN OPENSSH PRIVATE KEY-----\n"
                                    + QString(SshKeyFile::largestKey, QLatin1Char('A'))
                             << false << false;
}

void TestSshConfigReader::keyFiles()
{
    QFETCH(QString, text);
    QFETCH(bool, usable);
    QFETCH(bool, needsPassphrase);

    const SshConfigHome home({QStringLiteral("key"), text});
    const SshKeyFile key = SshKeyFile::load(home.dir.filePath(QStringLiteral("key")));
    QCOMPARE(key.isUsable(), usable);
    QCOMPARE(key.needsPassphrase, needsPassphrase);
    QCOMPARE(key.text, usable ? text : QString());
    QCOMPARE(key.problem.has_value(), !usable);

    const SshKeyFile missing = SshKeyFile::load(home.dir.filePath(QStringLiteral("absent")));
    QVERIFY(!missing.isUsable());
}

void TestSshConfigReader::readsOffTheCallingThread()
{
    const SshConfigHome home({QStringLiteral(".ssh/config"), QStringLiteral("Host later\n")});
    const SshConfigScan scan = corvane::test::awaitTask(SshConfigReader::readLater(home.options));
    QCOMPARE(home.entries(scan), QStringList{QStringLiteral("later me@later:22")});
}

// A FIFO passes a size check and blocks whoever opens it for reading until a writer comes;
// a device may never end. As the config, an Include target or a key file, each is skipped with
// a note at once.
void TestSshConfigReader::specialFilesAreSkipped()
{
    SshConfigHome home({QStringLiteral(".ssh/extra.conf"), QStringLiteral("Host extra\n")});
    const QString config = home.options.configPath;
    const QString fifo = home.dir.filePath(QStringLiteral(".ssh/pipe"));
    const QString keyFifo = home.dir.filePath(QStringLiteral("keys/id_pipe"));
    QVERIFY(QDir().mkpath(home.dir.filePath(QStringLiteral("keys"))));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(keyFifo).constData(), 0600), 0);
    // Should a read hang, a writer opening each FIFO lets it go so the test can report it.
    const auto release = [&] {
        for (const QString &path : {fifo, keyFifo, config}) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    };
    const auto readInTime = [&](const SshConfigReader::Options &options) {
        auto reading = QtConcurrent::run([options] { return SshConfigReader::read(options); });
        if (!QTest::qWaitFor([&] { return reading.isFinished(); }, 5000)) {
            release();
            reading.waitForFinished();
            return std::optional<SshConfigScan>();
        }
        return std::optional<SshConfigScan>(reading.result());
    };

    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Include pipe /dev/zero extra.conf\n"
                   "Host piped\n  IdentityFile ~/keys/id_pipe\n");
    }
    const std::optional<SshConfigScan> scan = readInTime(home.options);
    QVERIFY2(scan, "reading a config whose Include names a FIFO hung");
    QCOMPARE(home.entries(*scan),
             (QStringList{"extra me@extra:22", "piped me@piped:22 ~/keys/id_pipe (unusable)"}));
    QCOMPARE(home.shown(scan->notes.join('\n')),
             QStringLiteral("line 1: cannot read Include ~/.ssh/pipe: it is not a regular file\n"
                            "line 1: cannot read Include /dev/zero: it is not a regular file"));
    const SshConfigEntry &piped = scan->entries.last();
    QCOMPARE(
        home.shown(piped.keyProblem.value_or(QString())),
        QStringLiteral("the key file ~/keys/id_pipe cannot be read: it is not a regular file"));

    // The config itself a FIFO.
    QVERIFY(QFile::remove(config));
    QCOMPARE(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);
    const std::optional<SshConfigScan> piped2 = readInTime(home.options);
    QVERIFY2(piped2, "reading a config that is a FIFO hung");
    QVERIFY(piped2->entries.isEmpty());
    QCOMPARE(home.shown(piped2->notes.join('\n')),
             QStringLiteral("cannot read ~/.ssh/config: it is not a regular file"));
}

CORVANE_TEST_MAIN(TestSshConfigReader)
#include "tst_ssh_config_reader.moc"
