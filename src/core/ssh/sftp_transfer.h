#pragma once

#include "core/ssh/ssh_handles.h"
#include "core/ssh/worker_promise.h"

#include <QFile>

#include <functional>
#include <memory>
#include <stop_token>

namespace corvane::core::ssh {

class SftpConnection;
class SftpReader;

// A streamed copy between a local file and a remote one, done in slices so that the worker's
// event loop runs between them: other channels keep flowing, progress is reported and a stop
// request is seen. Memory stays bounded whatever the file size. A failed or stopped transfer
// removes the partly written target.
//
// An upload never writes into the file it replaces: it goes to a temporary file beside it
// (beside the file a symbolic link leads to, for a link), which takes the target's place only
// once complete and keeps the permission bits of the file it replaces, or of the local file
// when there was none. A download lands with the remote file's permission bits, less the umask.
class SftpTransfer final
{
public:
    enum class Direction { download, upload };
    // Bytes moved so far and the expected total: after every piece of an upload, after every
    // slice of a download.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    SftpTransfer(SftpConnection &sftp,
                 Direction direction,
                 const QString &remotePath,
                 const QString &localPath,
                 std::stop_token stop,
                 SharedPromise<void> promise,
                 Progress onProgress = {});
    SftpTransfer(const SftpTransfer &) = delete;
    SftpTransfer &operator=(const SftpTransfer &) = delete;
    ~SftpTransfer();

    // Moves one slice; true once the transfer is over, after which settle() hands the outcome
    // to the waiting side (kept apart so that the last progress report can go first).
    bool step();
    void settle();
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    void fail(const QString &reason);

private:
    void start();
    void startDownload();
    void startUpload();
    void report();
    void throwIfStopped() const;
    bool downloadSlice();
    bool uploadSlice();
    void finish();
    void discardTarget();

    SftpConnection &m_sftp;
    Direction m_direction;
    QString m_remotePath;
    QString m_localPath;
    QFile m_local;
    std::stop_token m_stop;
    SharedPromise<void> m_promise;
    Progress m_onProgress;
    SftpFileHandle m_remote;
    QString m_target;    // the file an upload replaces, once links are followed
    QString m_temporary; // what an upload writes until it takes the target's place
    quint32 m_permissions = 0644;
    std::unique_ptr<SftpReader> m_reader;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_reported = -1;
    bool m_started = false;
    bool m_targetOpened = false;
    QString m_error;
};

} // namespace corvane::core::ssh
