#include "core/files/sftp_file_session.h"

#include "core/app/failure.h"
#include "core/ssh/server_connector.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_service.h"

namespace corvane::core {

SftpFileSession::SftpFileSession(std::unique_ptr<SSHService> ssh,
                                 const StorageService &storage,
                                 EncryptionService &vault)
    : m_ssh(std::move(ssh))
    , m_storage(storage)
    , m_vault(vault)
{}

SftpFileSession::~SftpFileSession() = default;

SftpClient &SftpFileSession::sftp() const
{
    if (!m_sftp)
        throw Failure(QStringLiteral("The SFTP session is not open"));
    return *m_sftp;
}

QCoro::Task<void> SftpFileSession::connect(QString serverId)
{
    auto connecting = connectToServer(*m_ssh, m_storage, m_vault, serverId);
    co_await connecting;
    auto opening = m_ssh->openSftp();
    m_sftp = co_await opening;
}

QCoro::Task<void> SftpFileSession::close()
{
    if (m_sftp) {
        auto closing = m_sftp->close();
        try {
            co_await closing;
        } catch (const Failure &) {
            // The connection may be gone already; disconnecting below still tidies up.
        }
    }
    auto disconnecting = m_ssh->disconnect();
    co_await disconnecting;
}

QCoro::Task<QList<SftpEntry>> SftpFileSession::listdir(QString path)
{
    auto listing = sftp().listdir(path);
    co_return co_await listing;
}

QCoro::Task<SftpFile> SftpFileSession::open(QString path, int flags)
{
    auto opening = sftp().open(path, flags);
    co_return co_await opening;
}

QCoro::Task<QByteArray> SftpFileSession::readAll(SftpFile file)
{
    auto reading = sftp().readAll(file);
    co_return co_await reading;
}

QCoro::Task<void> SftpFileSession::write(SftpFile file, QByteArray data, qint64 offset)
{
    auto writing = sftp().write(file, data, offset);
    co_await writing;
}

QCoro::Task<void> SftpFileSession::closeFile(SftpFile file)
{
    auto closing = sftp().closeFile(file);
    co_await closing;
}

QCoro::Task<void> SftpFileSession::remove(QString path)
{
    auto removing = sftp().remove(path);
    co_await removing;
}

QCoro::Task<void> SftpFileSession::rmdir(QString path)
{
    auto removing = sftp().rmdir(path);
    co_await removing;
}

QCoro::Task<void> SftpFileSession::mkdir(QString path)
{
    auto making = sftp().mkdir(path);
    co_await making;
}

QCoro::Task<void> SftpFileSession::rename(QString from, QString to)
{
    auto renaming = sftp().rename(from, to);
    co_await renaming;
}

QCoro::Task<std::optional<SftpAttributes>> SftpFileSession::stat(QString path)
{
    auto reading = sftp().stat(path);
    co_return co_await reading;
}

QCoro::Task<QString> SftpFileSession::resolveLinks(QString path)
{
    auto resolving = sftp().resolveLinks(path);
    co_return co_await resolving;
}

QCoro::Task<SftpFile> SftpFileSession::openTemporary(QString path)
{
    auto opening = sftp().openTemporary(path);
    co_return co_await opening;
}

QCoro::Task<void> SftpFileSession::setPermissions(QString path, quint32 permissions)
{
    auto changing = sftp().setPermissions(path, permissions);
    co_await changing;
}

QCoro::Task<void> SftpFileSession::replace(QString from, QString to)
{
    auto replacing = sftp().replace(from, to);
    co_await replacing;
}

QCoro::Task<void> SftpFileSession::download(QString remotePath,
                                            QString localPath,
                                            Progress onProgress,
                                            std::stop_token stop)
{
    auto downloading
        = sftp().download(remotePath, localPath, std::move(onProgress), std::move(stop));
    co_await downloading;
}

QCoro::Task<void> SftpFileSession::upload(QString localPath,
                                          QString remotePath,
                                          Progress onProgress,
                                          std::stop_token stop)
{
    auto uploading = sftp().upload(localPath, remotePath, std::move(onProgress), std::move(stop));
    co_await uploading;
}

} // namespace corvane::core
