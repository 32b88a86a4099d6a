#pragma once

#include "core/ssh/worker_promise.h"

#include <QFile>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace corvane::core::ssh {

class SftpConnection;
class SftpPipeline;
class SftpSubsystemChannel;

// A streamed copy between a local file and a remote one. It runs on an SFTP session of its own
// with many requests in flight, and moves on whenever the worker's event loop hands it what
// arrived, so other channels keep flowing, progress is reported and a stop request is seen.
// A large download is split into ranges read side by side on sessions of their own, since the
// flow-control window libssh grants each channel, not the requests, bounds a far server.
// Memory stays bounded whatever the file size. A failed or stopped transfer removes the partly
// written target; a transfer stopped with requests in flight abandons them with its session.
//
// An upload never writes into the file it replaces: it goes to a temporary file beside it
// (beside the file a symbolic link leads to, for a link), which takes the target's place only
// once complete and keeps the permission bits of the file it replaces, or of the local file
// when there was none. A download lands with the remote file's permission bits, less the umask.
class SftpTransfer final
{
public:
    enum class Direction { download, upload };
    // Bytes moved so far and the expected total: after every piece of an upload as it goes
    // out, whenever a download has written more.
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

    // Moves on as far as what arrived allows; true once the transfer is over, after which
    // settle() hands the outcome to the waiting side (kept apart so that the last progress
    // report can go first).
    bool step();
    // Something arrived that step() has not handled yet: call it again without waiting for
    // the socket.
    bool wantsTurn() const;
    void settle();
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    void fail(const QString &reason);

    // What one transfer may buffer at most, in requests in flight and pieces waiting for
    // their turn.
    static qint64 memoryBound();

private:
    void start();
    void startDownload();
    void startUpload();
    void openLocalTarget(std::optional<quint32> remotePermissions);
    void splitDownload(quint64 size);
    void writeLocal(std::size_t stripe, QByteArrayView bytes);
    void cutToConsistentEnd();
    qint64 readLocal(char *buffer, qint64 capacity);
    void sent(qint64 bytes);
    void report();
    void throwIfStopped() const;
    void throwIfFailed(const SftpPipeline &pipeline) const;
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
    struct Stripe
    {
        std::unique_ptr<SftpSubsystemChannel> channel;
        std::unique_ptr<SftpPipeline> pipeline; // declared after the channel it uses
        quint64 start = 0;
    };
    // One for an upload or a small download, several for a large download.
    std::vector<Stripe> m_stripes;
    QString m_target;    // the file an upload replaces, once links are followed
    QString m_temporary; // what an upload writes until it takes the target's place
    quint32 m_permissions = 0644;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_reported = -1;
    bool m_started = false;
    bool m_targetOpened = false;
    QString m_error;
};

} // namespace corvane::core::ssh
