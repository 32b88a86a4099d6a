#include "core/scripts/ssh_script_uploader.h"

#include "core/app/failure.h"
#include "core/scripts/deploy_script.h"
#include "core/servers/server_connector.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_service.h"

#include <QLoggingCategory>

#include <exception>

namespace corvane::core {

namespace {
Q_LOGGING_CATEGORY(lcUpload, "corvane.scripts.upload")

// A path as one word of the remote shell; a leading "~/" stays outside the quotes so that the
// shell expands it.
QString shellWord(const QString &path)
{
    if (path.startsWith(QLatin1String("~/")))
        return QStringLiteral("~/") + deployscript::shellQuoted(path.mid(2));
    return deployscript::shellQuoted(path);
}
} // namespace

SshScriptUploader::SshScriptUploader(EncryptionService &vault,
                                     ServiceFactory makeService,
                                     const StorageService *servers)
    : m_vault(vault)
    , m_makeService(std::move(makeService))
    , m_servers(servers)
{}

QCoro::Task<> SshScriptUploader::upload(ServerModel server,
                                        QString path,
                                        QByteArray content,
                                        std::function<void()> connected)
{
    // Everything the upload needs lives in this frame: the uploader may go while it runs.
    std::unique_ptr<SSHService> ssh = m_makeService();
    EncryptionService &vault = m_vault;
    const StorageService *servers = m_servers;
    std::exception_ptr failure;
    try {
        auto connecting = connectToServer(*ssh, std::move(server), vault, servers);
        co_await connecting;
        if (connected)
            connected();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            throw Failure(QStringLiteral("No folder in the script path %1").arg(path));
        auto preparing = makePrivateFolder(*ssh, path.left(slash));
        const QString folder = co_await preparing;
        path = folder + path.mid(slash);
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

QCoro::Task<QString> SshScriptUploader::makePrivateFolder(SSHService &ssh, QString folder)
{
    // The umask keeps every folder mkdir makes private from the start; chmod covers a folder
    // that was there already (and fails on one that is not the user's).
    const QString word = shellWord(folder);
    auto running = ssh.runCommand(
        QStringLiteral("umask 077 && mkdir -p -- %1 && chmod 700 -- %1 && cd %1 && pwd -P")
            .arg(word));
    const CommandResult result = co_await running;
    // The last line: start-up files of the login shell may print something first.
    const QString absolute = result.output.trimmed().section(QLatin1Char('\n'), -1);
    if (result.exitStatus != 0 || !absolute.startsWith(QLatin1Char('/')))
        throw Failure(QStringLiteral("Cannot prepare the folder %1: %2")
                          .arg(folder, result.output.trimmed()));
    co_return absolute;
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
