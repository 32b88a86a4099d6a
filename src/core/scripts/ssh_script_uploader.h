#pragma once

#include "core/scripts/script_uploader.h"

#include <functional>
#include <memory>

namespace corvane::core {

class EncryptionService;
class SSHService;
class SftpClient;
class StorageService;

// Uploads over a connection of its own for each upload, so that no other feature's connection
// is replaced, and closes it afterwards whatever happened.
//
// The file's folder is created if missing and made private (0700) before anything is written,
// so nobody else can plant or swap what is later run from there. A path that starts with "~/"
// is taken from the login user's home folder. What is at the path already is removed first,
// the file is then created exclusively with mode 0600 (a file or link that got there in
// between makes the create fail instead of being written through), and only then made
// executable. A failure after the create removes what was written.
class SshScriptUploader final : public ScriptUploader
{
public:
    using ServiceFactory = std::function<std::unique_ptr<SSHService>()>;

    // The store, when given, supplies the jump hosts of servers reached through them.
    SshScriptUploader(EncryptionService &vault,
                      ServiceFactory makeService,
                      const StorageService *servers = nullptr);

    QCoro::Task<> upload(ServerModel server,
                         QString path,
                         QByteArray content,
                         std::function<void()> connected) override;

private:
    // The folder's absolute path once it exists and is private.
    static QCoro::Task<QString> makePrivateFolder(SSHService &ssh, QString folder);
    static QCoro::Task<> removeExisting(SftpClient &sftp, QString path);
    static QCoro::Task<> writeNew(SftpClient &sftp, QString path, QByteArray content);
    static QCoro::Task<> makeExecutable(SSHService &ssh, QString path);

    EncryptionService &m_vault;
    ServiceFactory m_makeService;
    const StorageService *m_servers = nullptr;
};

} // namespace corvane::core
