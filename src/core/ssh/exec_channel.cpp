#include "core/ssh/exec_channel.h"

#include "core/app/failure.h"

namespace corvane::core::ssh {

ExecChannel::ExecChannel(ssh_session session,
                         const QByteArray &command,
                         SharedPromise<QByteArray> promise)
    : m_promise(std::move(promise))
    , m_channel(ssh_channel_new(session))
{
    if (!m_channel || ssh_channel_open_session(m_channel.get()) != SSH_OK)
        throw Failure(QString::fromUtf8(ssh_get_error(session)));
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &ExecChannel::onData;
    m_callbacks.channel_close_function = &ExecChannel::onClose;
    ssh_callbacks_init(&m_callbacks);
    ssh_set_channel_callbacks(m_channel.get(), &m_callbacks);
    if (ssh_channel_request_exec(m_channel.get(), command.constData()) != SSH_OK) {
        // No destructor runs for a half-built object: detach the callbacks here.
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
        throw Failure(QString::fromUtf8(ssh_get_error(session)));
    }
}

// libssh keeps a channel that the server has not closed yet after it is freed, and would go
// on calling its callbacks; they must be gone first.
ExecChannel::~ExecChannel()
{
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
}

void ExecChannel::complete()
{
    m_promise->resolve(std::move(m_output));
}

void ExecChannel::fail(const QString &reason)
{
    m_promise->fail(reason);
}

// Standard output and standard error land in one buffer, in the order the server sent them.
int ExecChannel::onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self)
{
    static_cast<ExecChannel *>(self)->m_output.append(static_cast<const char *>(data),
                                                      qsizetype(length));
    return int(length);
}

void ExecChannel::onClose(ssh_session, ssh_channel, void *self)
{
    static_cast<ExecChannel *>(self)->m_finished = true;
}

} // namespace corvane::core::ssh
