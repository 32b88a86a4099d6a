#pragma once

#include "core/ssh/command_options.h"
#include "core/ssh/exec_result.h"
#include "core/ssh/ssh_handles.h"
#include "core/ssh/worker_promise.h"

#include <libssh/callbacks.h>

#include <QByteArray>

namespace corvane::core::ssh {

// One remote command on its own channel. Output is collected by libssh's callbacks whenever
// the session processes packets, whoever happens to be driving it at that moment, so several
// commands run side by side. The worker settles the promise once the server closed the channel.
class ExecChannel final
{
public:
    // Keeps at most the options' outputLimit bytes of output; the command's standard input
    // gets the options' input and is then closed at once, so a command that reads it ends
    // instead of waiting forever.
    ExecChannel(ssh_session session,
                const QByteArray &command,
                const CommandOptions &options,
                SharedPromise<ExecResult> promise);
    ~ExecChannel();
    ExecChannel(const ExecChannel &) = delete;
    ExecChannel &operator=(const ExecChannel &) = delete;

    bool isFinished() const { return m_finished; }
    // Hands the combined output to the waiting side; only once the channel is finished.
    void complete();
    void fail(const QString &reason);
    // Asks the server to end the command; the channel goes when this object does.
    void terminate();

    // The line that ends an output cut at limit bytes.
    static QByteArray cutNote(qint64 limit);

private:
    static int onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self);
    static void onExitStatus(ssh_session, ssh_channel, int status, void *self);
    static void onClose(ssh_session, ssh_channel, void *self);

    ssh_channel_callbacks_struct m_callbacks{};
    ExecResult m_result;
    qint64 m_outputLimit = 0;
    bool m_separateErrors = false;
    SharedPromise<ExecResult> m_promise;
    bool m_finished = false;
    // Declared last: the channel goes before the callbacks it points to.
    ChannelHandle m_channel;
};

} // namespace corvane::core::ssh
