#pragma once

#include "core/ssh/ssh_handles.h"
#include "core/ssh/worker_promise.h"

#include <QFile>

#include <memory>
#include <stop_token>

namespace corvane::core::ssh {

class SftpConnection;
class SftpReader;

// A streamed copy between a local file and a remote one, done in slices so that the worker's
// event loop runs between them: other channels keep flowing, progress is reported and a stop
// request is seen. Memory stays bounded whatever the file size. A failed or stopped transfer
// removes the partly written target.
class SftpTransfer final
{
public:
    enum class Direction { download, upload };

    SftpTransfer(SftpConnection &sftp,
                 Direction direction,
                 const QString &remotePath,
                 const QString &localPath,
                 std::stop_token stop,
                 SharedPromise<void> promise);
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
    void throwIfStopped() const;
    bool downloadSlice();
    bool uploadSlice();
    void finish();
    void discardTarget();

    SftpConnection &m_sftp;
    Direction m_direction;
    QString m_remotePath;
    QFile m_local;
    std::stop_token m_stop;
    SharedPromise<void> m_promise;
    SftpFileHandle m_remote;
    std::unique_ptr<SftpReader> m_reader;
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_started = false;
    bool m_targetOpened = false;
    QString m_error;
};

} // namespace corvane::core::ssh
