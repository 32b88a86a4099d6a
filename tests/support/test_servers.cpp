/*
 * Reads the KEY=VALUE env file written for the test servers and serves its entries to integration
 * tests. load finds the directory through CORVANE_TEST_SERVERS_DIR, parses the file and checks up
 * front that each required key has a non-empty value and each port key holds a valid port. A
 * broken setup therefore fails at load rather than partway through a test. Accessors look entries
 * up by full name through value, which throws a Failure naming the directory and key when an entry
 * is absent; port also parses and range-checks the entry.
 */
#include "support/test_servers.h"

#include "core/app/failure.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace corvane::test {

namespace {

using core::Failure;

const QString kDirVariable = QStringLiteral("CORVANE_TEST_SERVERS_DIR");

// Only these keys are checked at load. Accessors for other keys, such as the known-hosts file or
// the keyboard-interactive log, throw only when they are called and the entry is absent.
const QStringList kRequiredKeys = {
    QStringLiteral("CORVANE_TEST_SSH_HOST"),
    QStringLiteral("CORVANE_TEST_SSH_PORT"),
    QStringLiteral("CORVANE_TEST_SSH_KBD_PORT"),
    QStringLiteral("CORVANE_TEST_SSH_USER"),
    QStringLiteral("CORVANE_TEST_SSH_PASSWORD"),
    QStringLiteral("CORVANE_TEST_SSH_KEY_DIR"),
    QStringLiteral("CORVANE_TEST_SSH_KEY_PASSPHRASE"),
    QStringLiteral("CORVANE_TEST_SSH_LOG"),
    QStringLiteral("CORVANE_TEST_SSH_HOST_KEY_FILE"),
    QStringLiteral("CORVANE_TEST_MYSQL_PORT"),
    QStringLiteral("CORVANE_TEST_MYSQL_USER"),
    QStringLiteral("CORVANE_TEST_MYSQL_PASSWORD"),
    QStringLiteral("CORVANE_TEST_MYSQL_DATABASE"),
    QStringLiteral("CORVANE_TEST_DBUS_ADDRESS"),
};

const QStringList kPortKeys = {
    QStringLiteral("CORVANE_TEST_SSH_PORT"),
    QStringLiteral("CORVANE_TEST_SSH_KBD_PORT"),
    QStringLiteral("CORVANE_TEST_MYSQL_PORT"),
};

QString startHint(const QString &directory)
{
    // This hint is appended to load failures so that the message says how to start the servers.
    return QStringLiteral(" (ctest starts the servers through the test_servers fixture; "
                          "by hand: scripts/test-servers start %1)")
        .arg(directory);
}

// Values run verbatim to the end of the line: passwords may contain '=' or spaces.
QHash<QString, QString> parseEnvFile(const QString &path, QFile &file)
{
    QHash<QString, QString> values;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        // Stripping every trailing CR and LF makes CRLF files parse the same as LF files.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        // Only a '#' in the first column marks a comment. An indented '#' line without '=' is
        // rejected below.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // A missing '=' (index -1) or an empty key (index 0) is an error, so "=x" fails while
        // "PORT=" gives an empty value.
        if (equals <= 0) {
            throw Failure(QStringLiteral("%1:%2 is not a KEY=VALUE line: %3")
                              .arg(path)
                              .arg(lineNumber)
                              .arg(line));
        }
        // The line is split at the first '=' only, so "PASSWORD=a=b" yields "a=b". Keys are not
        // trimmed, and a repeated key keeps its last value.
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

} // namespace

TestServers::TestServers(QString directory, QHash<QString, QString> values)
    : m_directory(std::move(directory))
    , m_values(std::move(values))
{}

TestServers TestServers::load()
{
    // An unset variable and an empty one both read as empty here.
    const QString directory = qEnvironmentVariable(kDirVariable.toUtf8().constData());
    if (directory.isEmpty()) {
        throw Failure(kDirVariable
                      + QStringLiteral(" is not set: run the integration tests through ctest, "
                                       "which starts the test servers"));
    }
    return load(directory);
}

TestServers TestServers::load(const QString &directory)
{
    const QString path = QDir(directory).filePath(QStringLiteral("env"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw Failure(QStringLiteral("the test servers are not running: cannot read %1 (%2)")
                          .arg(path, file.errorString())
                      + startHint(directory));
    }
    TestServers servers(directory, parseEnvFile(path, file));
    for (const QString &key : kRequiredKeys) {
        // A key present with an empty value is treated the same as a missing one.
        if (servers.m_values.value(key).isEmpty())
            throw Failure(QStringLiteral("%1 has no value for %2").arg(path, key)
                          + startHint(directory));
    }
    for (const QString &key : kPortKeys)
        servers.port(key);
    return servers;
}

QString TestServers::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    // Only absence throws here: an entry present but empty returns the empty string.
    if (found == m_values.constEnd())
        throw Failure(QStringLiteral("%1/env has no entry %2").arg(m_directory, key));
    return *found;
}

quint16 TestServers::port(const QString &key) const
{
    const QString text = value(key);
    bool ok = false;
    const uint number = text.toUInt(&ok);
    // Zero and anything above 65535 are rejected, so "70000" fails even though it parses as a
    // number.
    if (!ok || number == 0 || number > 65535)
        throw Failure(
            QStringLiteral("%1/env: %2=%3 is not a port number").arg(m_directory, key, text));
    return static_cast<quint16>(number);
}

QString TestServers::sshHost() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_HOST"));
}
quint16 TestServers::sshPort() const
{
    return port(QStringLiteral("CORVANE_TEST_SSH_PORT"));
}
quint16 TestServers::sshKbdPort() const
{
    return port(QStringLiteral("CORVANE_TEST_SSH_KBD_PORT"));
}
QString TestServers::sshUser() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_USER"));
}
QString TestServers::sshPassword() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_PASSWORD"));
}
QString TestServers::sshLogPath() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_LOG"));
}
QString TestServers::sshKbdLogPath() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_KBD_LOG"));
}
QString TestServers::hostKeyFile() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_HOST_KEY_FILE"));
}
QString TestServers::knownHostsFile() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_KNOWN_HOSTS"));
}
QString TestServers::keyDir() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_KEY_DIR"));
}
QString TestServers::keyPassphrase() const
{
    return value(QStringLiteral("CORVANE_TEST_SSH_KEY_PASSPHRASE"));
}

QString TestServers::keyPath(const QString &name) const
{
    // The name is joined onto the key directory without checking that the file exists.
    return QDir(keyDir()).filePath(name);
}

QByteArray TestServers::keyText(const QString &name) const
{
    QFile file(keyPath(name));
    // Reading the key file fails with a message that names the file and the reason.
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("cannot read test key %1: %2").arg(file.fileName(), file.errorString()));
    return file.readAll();
}

QString TestServers::mysqlHost() const
{
    return m_values.value(QStringLiteral("CORVANE_TEST_MYSQL_HOST"), QStringLiteral("127.0.0.1"));
}

quint16 TestServers::mysqlPort() const
{
    return port(QStringLiteral("CORVANE_TEST_MYSQL_PORT"));
}
QString TestServers::mysqlUser() const
{
    return value(QStringLiteral("CORVANE_TEST_MYSQL_USER"));
}
QString TestServers::mysqlPassword() const
{
    return value(QStringLiteral("CORVANE_TEST_MYSQL_PASSWORD"));
}
QString TestServers::mysqlDatabase() const
{
    return value(QStringLiteral("CORVANE_TEST_MYSQL_DATABASE"));
}
QString TestServers::dbusAddress() const
{
    return value(QStringLiteral("CORVANE_TEST_DBUS_ADDRESS"));
}

} // namespace corvane::test
