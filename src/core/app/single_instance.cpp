#include "core/app/single_instance.h"

#include "core/app/peer_credentials.h"

#include <QCoreApplication>
#include <QCoro/QCoroLocalSocket>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

#include <optional>

#include <cerrno>

#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "corvane.instance")

namespace corvane::core {

namespace {

// "activate", then optionally a space and the later copy's arguments as a Base64 JSON array,
// then a newline.
const QByteArray activateWord = QByteArrayLiteral("activate");
// Far more than any command line: a longer line is not from a copy of this program.
constexpr qint64 maxMessageSize = 64 * 1024;

QByteArray messageFor(const QStringList &arguments)
{
    QByteArray message = activateWord;
    if (!arguments.isEmpty()) {
        message += ' ';
        message += QJsonDocument(QJsonArray::fromStringList(arguments))
                       .toJson(QJsonDocument::Compact)
                       .toBase64();
    }
    return message + '\n';
}

// The arguments a message carries, or nothing when it is not an activation request.
std::optional<QStringList> argumentsOf(QByteArray line)
{
    if (!line.endsWith('\n'))
        return std::nullopt;
    line.chop(1);
    if (line == activateWord)
        return QStringList{};
    if (!line.startsWith(activateWord + ' '))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(line.mid(activateWord.size() + 1),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

QString absoluteFolder(const QString &dataDir)
{
    return QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
}

} // namespace

SingleInstance::SingleInstance(QString dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(absoluteFolder(dataDir))
    , m_lockFile(m_dataDir + QStringLiteral("/corvane.lock"))
    , m_trustedUid(::geteuid())
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    return m_dataDir + QStringLiteral("/corvane.lock");
}

QString SingleInstance::serverNameFor(const QString &dataDir)
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isPrivateFolder(runtimeDir))
        return absoluteFolder(dataDir) + QStringLiteral("/corvane.socket");
    const QByteArray digest
        = QCryptographicHash::hash(absoluteFolder(dataDir).toUtf8(), QCryptographicHash::Sha256);
    return QDir::cleanPath(runtimeDir) + QStringLiteral("/corvane-")
           + QString::fromLatin1(digest.toHex().left(24));
}

bool SingleInstance::isTrusted(qintptr socketDescriptor) const
{
    const std::optional<uid_t> uid = peerUid(socketDescriptor);
    return uid && *uid == m_trustedUid;
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_locked)
        return Outcome::first;
    QDir().mkpath(m_dataDir);
    if (!m_lockFile.open(QIODevice::ReadWrite)) {
        qCWarning(lcInstance).noquote() << "cannot lock" << lockFilePath();
        return Outcome::unavailable;
    }
    if (::flock(m_lockFile.handle(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        m_lockFile.close();
        if (error == EWOULDBLOCK)
            return Outcome::alreadyRunning;
        qCWarning(lcInstance).noquote() << "cannot lock" << lockFilePath();
        return Outcome::unavailable;
    }
    m_locked = true;
    // Who holds it, for a person looking; the lock itself is the kernel's.
    m_lockFile.resize(0);
    m_lockFile.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    m_lockFile.flush();
    listen();
    return Outcome::first;
}

void SingleInstance::listen()
{
    const QString name = serverNameFor(m_dataDir);
    // The data folder holds the socket when there is no private runtime folder; nobody else
    // may place a name there.
    const QString folder = QFileInfo(name).absolutePath();
    if (folder == m_dataDir)
        QFile::setPermissions(
            m_dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!isPrivateFolder(folder)) {
        qCWarning(lcInstance).noquote()
            << "later copies cannot reach this one:" << folder << "is open to other users";
        return;
    }
    // A socket left behind by a copy that died would stop listen(); holding the lock means no
    // living copy owns it.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    if (!m_server->listen(name))
        qCWarning(lcInstance).noquote()
            << "later copies cannot reach this one:" << m_server->errorString();
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!isTrusted(peer->socketDescriptor())) {
            qCWarning(lcInstance) << "refused a request from a program of another user";
            peer->abort();
            peer->deleteLater();
            continue;
        }
        peer->setReadBufferSize(maxMessageSize);
        const auto readMessage = [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() >= maxMessageSize)
                    peer->disconnectFromServer();
                return;
            }
            const std::optional<QStringList> arguments = argumentsOf(peer->readLine());
            peer->disconnectFromServer();
            if (!arguments)
                return;
            qCInfo(lcInstance) << "a later copy asked to come to the front";
            Q_EMIT activationRequested(*arguments);
        };
        connect(peer, &QLocalSocket::readyRead, this, readMessage);
        readMessage();
    }
}

QCoro::Task<bool> SingleInstance::activateRunning(QStringList arguments,
                                                  std::chrono::milliseconds timeout)
{
    const QByteArray message = messageFor(arguments);
    const QString name = serverNameFor(m_dataDir);
    QLocalSocket socket;
    auto connecting = qCoro(socket).connectToServer(name, QIODevice::ReadWrite, timeout);
    const bool connected = co_await connecting;
    if (!connected) {
        qCWarning(lcInstance).noquote()
            << "the running copy did not answer:" << socket.errorString();
        co_return false;
    }
    // The arguments may name servers and pages; they go only to a copy of the same user.
    if (!isTrusted(socket.socketDescriptor())) {
        qCWarning(lcInstance).noquote()
            << "the program listening on" << name << "belongs to another user";
        socket.abort();
        co_return false;
    }
    // A local socket takes a message this small at once; flush hands it to the kernel.
    const qint64 written = socket.write(message);
    socket.flush();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        auto closing = qCoro(socket).waitForDisconnected(timeout);
        co_await closing;
    }
    co_return written == message.size();
}

} // namespace corvane::core
