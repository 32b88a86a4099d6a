/*
 * Wraps a real core::FileSession and notes each request in log before handing the same call to the
 * wrapped session. None of these methods is a coroutine, so an entry is written when the method is
 * called, before the returned task runs, and a request whose task later fails is still logged.
 * Tests read log to see which requests went to the server and in what order.
 */
#pragma once

#include "core/files/file_session.h"

#include <QStringList>

#include <memory>

namespace corvane::test {

// Passes every request on to a real session and notes it first, so that a test can see what was
// sent to the server and in which order.
class RecordingFileSession final : public core::FileSession
{
public:
    // Takes sole ownership of the wrapped session; it is destroyed with this wrapper.
    explicit RecordingFileSession(std::unique_ptr<core::FileSession> inner)
        : m_inner(std::move(inner))
    {}

    QCoro::Task<void> connect(QString serverId) override
    {
        log << QStringLiteral("connect");
        // The wrapped session's task is returned as it is, so a caller awaits exactly what the
        // real session does.
        return m_inner->connect(serverId);
    }
    QCoro::Task<void> close() override
    {
        log << QStringLiteral("close");
        return m_inner->close();
    }
    QCoro::Task<QList<core::SftpEntry>> listdir(QString path) override
    {
        log << QStringLiteral("listdir ") + path;
        return m_inner->listdir(path);
    }
    QCoro::Task<core::SftpFile> open(QString path, int flags) override
    {
        // Flags go into the entry as a decimal number.
        log << QStringLiteral("open %1 %2").arg(path).arg(flags);
        return m_inner->open(path, flags);
    }
    QCoro::Task<QByteArray> readAll(core::SftpFile file) override
    {
        log << QStringLiteral("read");
        return m_inner->readAll(file);
    }
    QCoro::Task<void> write(core::SftpFile file, QByteArray data, qint64 offset) override
    {
        // Logs offset and length but not the bytes: writing 10 bytes at offset 4096 gives "write
        // 4096+10".
        log << QStringLiteral("write %1+%2").arg(offset).arg(data.size());
        return m_inner->write(file, data, offset);
    }
    QCoro::Task<void> closeFile(core::SftpFile file) override
    {
        log << QStringLiteral("closeFile");
        return m_inner->closeFile(file);
    }
    QCoro::Task<void> remove(QString path) override
    {
        log << QStringLiteral("remove ") + path;
        return m_inner->remove(path);
    }
    QCoro::Task<void> rmdir(QString path) override
    {
        log << QStringLiteral("rmdir ") + path;
        return m_inner->rmdir(path);
    }
    QCoro::Task<bool> removeTree(QString path) override
    {
        log << QStringLiteral("removeTree ") + path;
        return m_inner->removeTree(path);
    }
    QCoro::Task<void> mkdir(QString path) override
    {
        log << QStringLiteral("mkdir ") + path;
        return m_inner->mkdir(path);
    }
    QCoro::Task<void> rename(QString from, QString to) override
    {
        log << QStringLiteral("rename %1 %2").arg(from, to);
        return m_inner->rename(from, to);
    }
    QCoro::Task<std::optional<core::SftpAttributes>> stat(QString path) override
    {
        log << QStringLiteral("stat ") + path;
        return m_inner->stat(path);
    }
    QCoro::Task<QString> resolveLinks(QString path) override
    {
        log << QStringLiteral("resolveLinks ") + path;
        return m_inner->resolveLinks(path);
    }
    QCoro::Task<core::SftpFile> openTemporary(QString path) override
    {
        log << QStringLiteral("openTemporary ") + path;
        return m_inner->openTemporary(path);
    }
    QCoro::Task<void> setPermissions(QString path, quint32 permissions) override
    {
        // Permissions go into the entry in octal, so 420 reads "setPermissions path 644".
        log << QStringLiteral("setPermissions %1 %2").arg(path).arg(permissions, 0, 8);
        return m_inner->setPermissions(path, permissions);
    }
    QCoro::Task<void> replace(QString from, QString to) override
    {
        log << QStringLiteral("replace %1 %2").arg(from, to);
        return m_inner->replace(from, to);
    }
    QCoro::Task<void> download(QString remotePath,
                               QString localPath,
                               Progress onProgress,
                               std::stop_token stop) override
    {
        log << QStringLiteral("download ") + remotePath;
        // Progress callback and stop token pass on unchanged, so cancelling still reaches the real
        // transfer.
        return m_inner->download(remotePath, localPath, std::move(onProgress), std::move(stop));
    }
    QCoro::Task<void> upload(QString localPath,
                             QString remotePath,
                             Progress onProgress,
                             std::stop_token stop) override
    {
        log << QStringLiteral("upload ") + remotePath;
        return m_inner->upload(localPath, remotePath, std::move(onProgress), std::move(stop));
    }

    // Public so a test can read or clear it between steps.
    QStringList log;

private:
    std::unique_ptr<core::FileSession> m_inner;
};

} // namespace corvane::test
