#include "core/scripts/ssh_script_uploader.h"

#include "core/app/failure.h"
#include "core/scripts/deploy_script.h"
#include "core/ssh/server_connector.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_service.h"

#include <QLoggingCategory>

#include <exception>

namespace corvane::core {

namespace {
Q_LOGGING_CATEGORY(lcUpload, "corvane.scripts.upload")
}

SshScriptUploader::SshScriptUploader(EncryptionService &vault, ServiceFactory makeService)
    : m_vault(vault)
    , m_makeService(std::move(makeService))
{}

QCoro::Task<> SshScriptUploader::upload(ServerModel server,
                                        QString path,
                                        QByteArray content,
                                        std::function<void()> connected)
{
    // Everything the upload needs lives in this frame: the uploader may go while it runs.
    std::unique_ptr<SSHService> ssh = m_makeService();
    EncryptionService &vault = m_vault;
    std::exception_ptr failure;
    try {
        auto connecting = connectToServer(*ssh, std::move(server), vault);
        co_await connecting;
        if (connected)
            connected();
        auto opening = ssh->openSftp();
        std::unique_ptr<SftpClient> sftp = co_await opening;
        auto removing = removeExisting(*sftp, path);
        co_await removing;
        auto writing = writeNew(*sftp, path, std::move(content));
        co_await writing;
        bool executable = false;
        try {
            auto changing = makeExecutable(*ssh, path);
            co_await changing;
            executable = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!executable) {
            try {
                auto cleaning = sftp->remove(path);
                co_await cleaning;
            } catch (const std::exception &error) {
                qCWarning(lcUpload).noquote() << "Cannot remove" << path << ":" << error.what();
            }
        }
        auto closing = sftp->close();
        co_await closing;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    auto disconnecting = ssh->disconnect();
    co_await disconnecting;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SshScriptUploader::removeExisting(SftpClient &sftp, QString path)
{
    QString refusal;
    try {
        auto removing = sftp.remove(path);
        co_await removing;
        co_return;
    } catch (const std::exception &error) {
        refusal = QString::fromUtf8(error.what());
    }
    // Only "nothing there" lets the upload go on; a dangling link reads as nothing too, and
    // the exclusive create below refuses it.
    auto looking = sftp.stat(path);
    const std::optional<SftpAttributes> existing = co_await looking;
    if (existing)
        throw Failure(refusal);
}

QCoro::Task<> SshScriptUploader::writeNew(SftpClient &sftp, QString path, QByteArray content)
{
    auto opening
        = sftp.open(path, SftpOpen::write | SftpOpen::create | SftpOpen::exclusive, quint32(0600));
    const SftpFile file = co_await opening;
    std::exception_ptr failure;
    try {
        auto writing = sftp.write(file, std::move(content), 0);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        auto closing = sftp.closeFile(file);
        co_await closing;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The file is ours (the create was exclusive): a partial script must not stay behind.
    try {
        auto removing = sftp.remove(path);
        co_await removing;
    } catch (const std::exception &error) {
        qCWarning(lcUpload).noquote() << "Cannot remove" << path << ":" << error.what();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> SshScriptUploader::makeExecutable(SSHService &ssh, QString path)
{
    auto running = ssh.runCommand(QStringLiteral("chmod 700 ") + deployscript::shellQuoted(path));
    const CommandResult result = co_await running;
    if (result.exitStatus != 0)
        throw Failure(QStringLiteral("chmod ended with status %1: %2")
                          .arg(result.exitStatus)
                          .arg(result.output.trimmed()));
}

} // namespace corvane::core
