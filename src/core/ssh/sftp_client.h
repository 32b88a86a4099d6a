#pragma once

#include "core/ssh/sftp_entry.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace corvane::core {

namespace ssh {
class SshConnection;
}

// SFTP on an SSHService's connection, used from the UI thread. Every operation runs on the
// connection's worker and throws Failure when the server refuses it. Dropping the client
// closes its SFTP session and every file still open through it.
class SftpClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SftpClient)

public:
    // Called on the UI thread after each piece of a streamed transfer.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Upper bound of the memory one streamed transfer holds, whatever the file size.
    static qint64 transferMemoryBound();

    SftpClient(std::shared_ptr<ssh::SshConnection> connection,
               quint64 id,
               QObject *parent = nullptr);
    ~SftpClient() override;

    QCoro::Task<QList<SftpEntry>> listdir(QString path);
    // flags: SftpOpen values; permissions apply to a file the call creates.
    QCoro::Task<SftpFile> open(QString path, int flags, std::optional<quint32> permissions = {});
    QCoro::Task<QByteArray> readAll(SftpFile file);
    QCoro::Task<void> write(SftpFile file, QByteArray data, qint64 offset = 0);
    QCoro::Task<void> closeFile(SftpFile file);
    QCoro::Task<void> mkdir(QString path, quint32 permissions = 0755);
    QCoro::Task<void> remove(QString path);
    QCoro::Task<void> rmdir(QString path);
    QCoro::Task<void> rename(QString oldPath, QString newPath);
    // What path names once links are followed; nothing when there is no such file.
    QCoro::Task<std::optional<SftpAttributes>> stat(QString path);
    // The path a write through path changes: the end of its chain of symbolic links, if any.
    QCoro::Task<QString> resolveLinks(QString path);
    QCoro::Task<void> setPermissions(QString path, quint32 permissions);
    // Creates path, which must not exist yet, private to its owner, open for writing.
    QCoro::Task<SftpFile> openTemporary(QString path);
    // Puts from in to's place, replacing the file there without ever losing its content.
    QCoro::Task<void> replace(QString from, QString to);
    QCoro::Task<void> close();

    // Streamed copies between a local path and a remote one. A stop request ends the transfer
    // with Failure "Transfer cancelled" and removes the partly written target. An upload
    // replaces an existing file only once it is complete (see SftpTransfer).
    QCoro::Task<void> download(QString remotePath,
                               QString localPath,
                               Progress onProgress = {},
                               std::stop_token stop = {});
    QCoro::Task<void> upload(QString localPath,
                             QString remotePath,
                             Progress onProgress = {},
                             std::stop_token stop = {});

private:
    QCoro::Task<void> transfer(bool download,
                               QString remotePath,
                               QString localPath,
                               Progress onProgress,
                               std::stop_token stop);
    template<class T, class Fn>
    QCoro::Task<T> onWorker(Fn fn);

    std::shared_ptr<ssh::SshConnection> m_connection;
    quint64 m_id;
    quint64 m_nextTransfer = 0;
    std::map<quint64, Progress> m_progress;
};

} // namespace corvane::core
