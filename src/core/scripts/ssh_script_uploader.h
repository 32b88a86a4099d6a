#pragma once

#include "core/scripts/script_uploader.h"

#include <functional>
#include <memory>

namespace corvane::core {

class EncryptionService;
class SSHService;
class SftpClient;

// Uploads over a connection of its own for each upload, so that no other feature's connection
// is replaced, and closes it afterwards whatever happened.
//
// The path is in a folder others can write to (/tmp), so what is there already is never
// trusted: it is removed first, the file is then created exclusively with mode 0600 (a file
// or link planted in between makes the create fail instead of being written through), and
// only then made executable. A failure after the create removes what was written.
class SshScriptUploader final : public ScriptUploader
{
public:
    using ServiceFactory = std::function<std::unique_ptr<SSHService>()>;

    SshScriptUploader(EncryptionService &vault, ServiceFactory makeService);

    QCoro::Task<> upload(ServerModel server,
                         QString path,
                         QByteArray content,
                         std::function<void()> connected) override;

private:
    static QCoro::Task<> removeExisting(SftpClient &sftp, QString path);
    static QCoro::Task<> writeNew(SftpClient &sftp, QString path, QByteArray content);
    static QCoro::Task<> makeExecutable(SSHService &ssh, QString path);

    EncryptionService &m_vault;
    ServiceFactory m_makeService;
};

} // namespace corvane::core
