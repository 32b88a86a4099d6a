#pragma once

#include "core/ssh/sftp_entry.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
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
    // Removes the folder and everything in it with one command the server runs itself, which
    // never follows a symbolic link, not even one swapped in while it runs, nor leaves the
    // folder's file system. False when the server runs no commands: nothing is removed then.
    // Throws Failure when the command ran and did not succeed.
    virtual QCoro::Task<bool> removeTree(QString path) = 0;
    virtual QCoro::Task<void> mkdir(QString path) = 0;
    virtual QCoro::Task<void> rename(QString from, QString to) = 0;
    // What path names once symbolic links are followed; nothing when there is no such file.
    virtual QCoro::Task<std::optional<SftpAttributes>> stat(QString path) = 0;
    // The path a write through path changes: path itself unless it is a symbolic link, else
    // where its chain of links ends (which need not exist).
    virtual QCoro::Task<QString> resolveLinks(QString path) = 0;
    // Creates path, which must not exist yet, readable and writable by its owner only, and
    // opens it for writing. The failure names the folder.
    virtual QCoro::Task<SftpFile> openTemporary(QString path) = 0;
    virtual QCoro::Task<void> setPermissions(QString path, quint32 permissions) = 0;
    // Puts from in to's place, replacing the file there without ever losing its content.
    virtual QCoro::Task<void> replace(QString from, QString to) = 0;
    // Streams the remote file into localPath with bounded memory; the new file gets the remote
    // file's permission bits less the umask. A stop request ends it with Failure; a failed
    // download removes what it wrote.
    virtual QCoro::Task<void>
    download(QString remotePath, QString localPath, Progress onProgress, std::stop_token stop) = 0;
    // Streams localPath to remotePath with bounded memory; the local file is read off the UI
    // thread. The content goes to a temporary file beside the target (beside the file a link
    // leads to) that replaces it only once complete, with the replaced file's permission bits,
    // or the local file's for a new one. A stop request ends it with Failure; a failed upload
    // removes only its temporary file, and the target stays as it was.
    virtual QCoro::Task<void>
    upload(QString localPath, QString remotePath, Progress onProgress, std::stop_token stop) = 0;
};

} // namespace corvane::core
