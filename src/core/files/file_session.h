#pragma once

#include "core/ssh/sftp_entry.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <stop_token>

namespace corvane::core {

// One server's file system as the file manager uses it: a connection with an SFTP session on
// it. Every operation throws Failure when the server refuses it.
class FileSession
{
public:
    // Called after each piece of a streamed transfer with the bytes so far and the expected total.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    virtual ~FileSession() = default;

    // Connects to the stored server and opens the SFTP session.
    virtual QCoro::Task<void> connect(QString serverId) = 0;
    // Closes the SFTP session if there is one, then the connection.
    virtual QCoro::Task<void> close() = 0;

    virtual QCoro::Task<QList<SftpEntry>> listdir(QString path) = 0;
    // flags: SftpOpen values.
    virtual QCoro::Task<SftpFile> open(QString path, int flags) = 0;
    virtual QCoro::Task<QByteArray> readAll(SftpFile file) = 0;
    virtual QCoro::Task<void> write(SftpFile file, QByteArray data, qint64 offset) = 0;
    virtual QCoro::Task<void> closeFile(SftpFile file) = 0;
    virtual QCoro::Task<void> remove(QString path) = 0;
    virtual QCoro::Task<void> rmdir(QString path) = 0;
    virtual QCoro::Task<void> mkdir(QString path) = 0;
    virtual QCoro::Task<void> rename(QString from, QString to) = 0;
    // Streams the remote file into localPath with bounded memory. A stop request ends it with
    // Failure; a failed download removes what it wrote.
    virtual QCoro::Task<void>
    download(QString remotePath, QString localPath, Progress onProgress, std::stop_token stop) = 0;
    // Streams localPath into remotePath (created or truncated) with bounded memory; the local
    // file is read off the UI thread. A stop request ends it with Failure; a failed upload
    // removes what it wrote, and a local file that cannot be read leaves the server untouched.
    virtual QCoro::Task<void>
    upload(QString localPath, QString remotePath, Progress onProgress, std::stop_token stop) = 0;
};

} // namespace corvane::core
