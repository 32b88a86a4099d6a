#include "core/ssh/exec_channel.h"

#include "core/app/failure.h"

#include <algorithm>

namespace corvane::core::ssh {

ExecChannel::ExecChannel(ssh_session session,
                         const QByteArray &command,
                         const CommandOptions &options,
                         SharedPromise<ExecResult> promise)
    : m_outputLimit(std::max<qint64>(options.outputLimit, 0))
    , m_separateErrors(options.separateErrorOutput)
    , m_promise(std::move(promise))
    , m_channel(ssh_channel_new(session))
{
    if (!m_channel || ssh_channel_open_session(m_channel.get()) != SSH_OK)
        throw Failure(QString::fromUtf8(ssh_get_error(session)));
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &ExecChannel::onData;
    m_callbacks.channel_exit_status_function = &ExecChannel::onExitStatus;
    m_callbacks.channel_close_function = &ExecChannel::onClose;
    ssh_callbacks_init(&m_callbacks);
    ssh_set_channel_callbacks(m_channel.get(), &m_callbacks);
    if (ssh_channel_request_exec(m_channel.get(), command.constData()) != SSH_OK) {
        // No destructor runs for a half-built object: detach the callbacks here.
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
        throw Failure(QString::fromUtf8(ssh_get_error(session)));
    }
    // The session blocks on writes, so the whole input is sent (it is small: a few lines of
    // settings) before the end of input.
    if (!options.input.isEmpty()
        && ssh_channel_write(
               m_channel.get(), options.input.constData(), uint32_t(options.input.size()))
               != int(options.input.size())) {
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
        throw Failure(QStringLiteral("Cannot send the command's input: ")
                      + QString::fromUtf8(ssh_get_error(session)));
    }
    // A command that reads its input (cat, a password prompt) would otherwise wait for more
    // until the end of time. Should the end of input not get through, the command still runs
    // as it would have.
    ssh_channel_send_eof(m_channel.get());
}

// libssh keeps a channel that the server has not closed yet after it is freed, and would go
// on calling its callbacks; they must be gone first.
ExecChannel::~ExecChannel()
{
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
}

QByteArray ExecChannel::cutNote(qint64 limit)
{
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = KiB * KiB;
    QByteArray size;
    if (limit > 0 && limit % MiB == 0)
        size = QByteArray::number(limit / MiB) + " MiB";
    else if (limit > 0 && limit % KiB == 0)
        size = QByteArray::number(limit / KiB) + " KiB";
    else
        size = QByteArray::number(limit) + " bytes";
    return "\n[output cut at " + size + ']';
}

void ExecChannel::complete()
{
    if (m_result.truncated)
        m_result.output.append(cutNote(m_outputLimit));
    m_promise->resolve(std::move(m_result));
}

void ExecChannel::fail(const QString &reason)
{
    m_promise->fail(reason);
}

void ExecChannel::terminate()
{
    // Servers that do not support signals refuse it; closing the channel still ends the
    // command's output, and most commands end once their output goes nowhere.
    if (m_channel && !m_finished)
        ssh_channel_request_send_signal(m_channel.get(), "TERM");
}

// Standard output and standard error land in one buffer, in the order the server sent them,
// unless they are to be kept apart. Everything is taken, kept or not, so the server can go on
// sending until the command ends.
int ExecChannel::onData(
    ssh_session, ssh_channel, void *data, uint32_t length, int isStderr, void *self)
{
    auto *channel = static_cast<ExecChannel *>(self);
    ExecResult &result = channel->m_result;
    QByteArray &target = channel->m_separateErrors && isStderr ? result.errorOutput : result.output;
    const qint64 room
        = channel->m_outputLimit - qint64(result.output.size()) - qint64(result.errorOutput.size());
    const qint64 kept = std::min<qint64>(room, qint64(length));
    if (kept > 0)
        target.append(static_cast<const char *>(data), qsizetype(kept));
    if (kept < qint64(length))
        result.truncated = true;
    return int(length);
}

void ExecChannel::onExitStatus(ssh_session, ssh_channel, int status, void *self)
{
    static_cast<ExecChannel *>(self)->m_result.exitStatus = status;
}

void ExecChannel::onClose(ssh_session, ssh_channel, void *self)
{
    static_cast<ExecChannel *>(self)->m_finished = true;
}

} // namespace corvane::core::ssh
