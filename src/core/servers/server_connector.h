#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace corvane::core {

class EncryptionService;
class ServerModel;
class SSHService;
class StorageService;

// The connect sequence every feature uses for a stored server: the record decides which
// secrets apply (a password field wins over a key), the vault supplies their values, and the
// service connects with the record's host, port and user name. Failures propagate unchanged
// for the calling controller to report in its own words.
QCoro::Task<void> connectToServer(SSHService &ssh, ServerModel server, EncryptionService &vault);

// The same for a server whose chain of jump hosts (saved servers, each with its own
// credentials) is looked up in the store; without a store such a server cannot be reached.
QCoro::Task<void> connectToServer(SSHService &ssh,
                                  ServerModel server,
                                  EncryptionService &vault,
                                  const StorageService *storage);

// The same for a server looked up in the local store by its identifier.
QCoro::Task<void> connectToServer(SSHService &ssh,
                                  const StorageService &storage,
                                  EncryptionService &vault,
                                  QString serverId);

} // namespace corvane::core
