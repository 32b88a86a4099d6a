#pragma once

#include "core/ssh/sftp_entry.h"
#include "core/ssh/ssh_handles.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <optional>

namespace corvane::core::ssh {

// The SFTP subsystem of a connection, on the worker thread: one SFTP session and the files
// opened through it. Every call either succeeds or throws Failure naming the path.
class SftpConnection final
{
public:
    explicit SftpConnection(ssh_session session);
    SftpConnection(const SftpConnection &) = delete;
    SftpConnection &operator=(const SftpConnection &) = delete;
    ~SftpConnection();

    ssh_session session() const { return m_session; }

    QList<SftpEntry> listdir(const QString &path);
    quint64 open(const QString &path, int sftpFlags, std::optional<quint32> permissions);
    QByteArray readAll(quint64 file);
    void write(quint64 file, const QByteArray &data, quint64 offset);
    void closeFile(quint64 file);
    void mkdir(const QString &path, quint32 permissions);
    void remove(const QString &path);
    void rmdir(const QString &path);
    void rename(const QString &from, const QString &to);
    // What path names once links are followed (stat) or itself (lstat); nothing when there is
    // no such file.
    std::optional<SftpAttributes> stat(const QString &path);
    std::optional<SftpAttributes> lstat(const QString &path);
    QString readlink(const QString &path);
    // The path a write through path changes: path itself unless it is a symbolic link, else
    // where its chain of links ends (which need not exist).
    QString resolveLinks(const QString &path);
    void setPermissions(const QString &path, quint32 permissions);
    // Creates path, which must not exist yet, readable and writable by its owner only, and
    // opens it for writing. The failure names the folder, where the cause lies.
    SftpFileHandle createTemporary(const QString &path);
    quint64 openTemporary(const QString &path);
    // Puts from in to's place, replacing the file there. In one step where the server can;
    // otherwise the old file is moved aside first and put back if the new one cannot follow,
    // so that its content is never lost.
    void replace(const QString &from, const QString &to);

    // Opens a file for a streamed transfer, owned by the caller.
    SftpFileHandle openStream(const QString &path, int sftpFlags, quint32 permissions);
    [[noreturn]] void raise(const QString &action, const QString &path) const;

private:
    sftp_file fileFor(quint64 id) const;
    std::optional<SftpAttributes> attributesOf(sftp_attributes raw, const QString &path);
    void linkDetails(const QString &folder, SftpEntry &entry);

    ssh_session m_session;
    SftpSessionHandle m_sftp;
    std::map<quint64, SftpFileHandle> m_files;
    quint64 m_nextFile = 0;
};

// What an SFTP status code means, as the end of a sentence; empty for codes without a text.
QString sftpErrorText(int code);

// Writes all of data at the file's current offset, in pieces the server accepts.
void writeFully(sftp_file file, const char *data, qint64 length);

} // namespace corvane::core::ssh
