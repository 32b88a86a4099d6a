#pragma once

#include "core/files/file_session.h"

#include <QFuture>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {

class EncryptionService;
class SftpClient;
class SSHService;
class StorageService;

// The file session over a connection of its own (not the shared one): the stored server's
// connect sequence, then one SFTP session that every operation uses.
//
// A connection that dropped is made again by the next operation, before it runs. An operation
// on a path whose request was out when the connection went is tried once more on a new one;
// if that fails too, its failure is reported as usual.
class SftpFileSession final : public FileSession
{
public:
    SftpFileSession(std::unique_ptr<SSHService> ssh,
                    const StorageService &storage,
                    EncryptionService &vault);
    ~SftpFileSession() override;
    SftpFileSession(const SftpFileSession &) = delete;
    SftpFileSession &operator=(const SftpFileSession &) = delete;

    SSHService &sshService() const { return *m_ssh; }

    QCoro::Task<void> connect(QString serverId) override;
    QCoro::Task<void> close() override;

    QCoro::Task<QList<SftpEntry>> listdir(QString path) override;
    QCoro::Task<SftpFile> open(QString path, int flags) override;
    QCoro::Task<QByteArray> readAll(SftpFile file) override;
    QCoro::Task<void> write(SftpFile file, QByteArray data, qint64 offset) override;
    QCoro::Task<void> closeFile(SftpFile file) override;
    QCoro::Task<void> remove(QString path) override;
    QCoro::Task<void> rmdir(QString path) override;
    QCoro::Task<bool> removeTree(QString path) override;
    QCoro::Task<void> mkdir(QString path) override;
    QCoro::Task<void> rename(QString from, QString to) override;
    QCoro::Task<std::optional<SftpAttributes>> stat(QString path) override;
    QCoro::Task<QString> resolveLinks(QString path) override;
    QCoro::Task<SftpFile> openTemporary(QString path) override;
    QCoro::Task<void> setPermissions(QString path, quint32 permissions) override;
    QCoro::Task<void> replace(QString from, QString to) override;
    QCoro::Task<void> download(QString remotePath,
                               QString localPath,
                               Progress onProgress,
                               std::stop_token stop) override;
    QCoro::Task<void> upload(QString localPath,
                             QString remotePath,
                             Progress onProgress,
                             std::stop_token stop) override;

private:
    template<class T>
    using Operation = std::function<QCoro::Task<T>(SftpClient &)>;
    enum class Retry { never, afterLoss };

    // The client is shared with the operations running on it, so that a reconnect that
    // replaces it never pulls it from under one of them.
    std::shared_ptr<SftpClient> sftp() const;
    QCoro::Task<void> reconnect();
    // The next action after a drop connects again first; fails when the session went meanwhile.
    QCoro::Task<void> reconnectIfDropped();
    template<class T>
    QCoro::Task<T> onSession(Operation<T> operation, Retry retry);

    std::unique_ptr<SSHService> m_ssh;
    const StorageService &m_storage;
    EncryptionService &m_vault;
    std::shared_ptr<SftpClient> m_sftp;
    QString m_serverId;
    bool m_dropped = false; // the connection went away by itself since it was made
    bool m_closed = false;
    std::optional<QFuture<void>> m_reconnecting;
    std::exception_ptr m_reconnectFailure;
};

} // namespace corvane::core
