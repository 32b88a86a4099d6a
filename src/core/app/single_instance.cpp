#include "core/app/single_instance.h"

#include <QCoro/QCoroLocalSocket>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstance, "corvane.instance")

namespace corvane::core {

namespace {

const QByteArray activateMessage = QByteArrayLiteral("activate\n");

QString absoluteFolder(const QString &dataDir)
{
    return QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
}

} // namespace

SingleInstance::SingleInstance(QString dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(absoluteFolder(dataDir))
    , m_lock(m_dataDir + QStringLiteral("/corvane.lock"))
{
    // The lock is held for the whole run: only a dead holder makes it stale, never its age.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    return m_dataDir + QStringLiteral("/corvane.lock");
}

QString SingleInstance::serverNameFor(const QString &dataDir)
{
    const QByteArray digest
        = QCryptographicHash::hash(absoluteFolder(dataDir).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("corvane-") + QString::fromLatin1(digest.toHex().left(24));
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_lock.isLocked())
        return Outcome::first;
    QDir().mkpath(m_dataDir);
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return Outcome::alreadyRunning;
        qCWarning(lcInstance).noquote() << "cannot lock" << lockFilePath();
        return Outcome::unavailable;
    }
    listen();
    return Outcome::first;
}

void SingleInstance::listen()
{
    const QString name = serverNameFor(m_dataDir);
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
        const auto readMessage = [this, peer] {
            if (!peer->canReadLine())
                return;
            const QByteArray line = peer->readLine();
            peer->disconnectFromServer();
            if (line != activateMessage)
                return;
            qCInfo(lcInstance) << "a later copy asked to come to the front";
            Q_EMIT activationRequested();
        };
        connect(peer, &QLocalSocket::readyRead, this, readMessage);
        readMessage();
    }
}

QCoro::Task<bool> SingleInstance::activateRunning(std::chrono::milliseconds timeout)
{
    const QString name = serverNameFor(m_dataDir);
    QLocalSocket socket;
    auto connecting = qCoro(socket).connectToServer(name, QIODevice::ReadWrite, timeout);
    const bool connected = co_await connecting;
    if (!connected) {
        qCWarning(lcInstance).noquote()
            << "the running copy did not answer:" << socket.errorString();
        co_return false;
    }
    // A local socket takes a message this small at once; flush hands it to the kernel.
    const qint64 written = socket.write(activateMessage);
    socket.flush();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        auto closing = qCoro(socket).waitForDisconnected(timeout);
        co_await closing;
    }
    co_return written == activateMessage.size();
}

} // namespace corvane::core
