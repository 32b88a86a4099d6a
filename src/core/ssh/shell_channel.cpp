#include "core/ssh/shell_channel.h"

#include "core/app/failure.h"
#include "core/ssh/ssh_log.h"

namespace corvane::core::ssh {

ShellChannel::ShellChannel(ssh_session session, int columns, int rows, OutputHandler onOutput)
    : m_session(session)
    , m_onOutput(std::move(onOutput))
{
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &ShellChannel::onData;
    m_callbacks.channel_close_function = &ShellChannel::onClose;
    ssh_callbacks_init(&m_callbacks);

    if (requestShell(true, columns, rows))
        return;
    qCInfo(lcSsh) << "xterm" << columns << "x" << rows
                  << "shell refused; retrying with the default terminal settings";
    if (!requestShell(false, 0, 0)) {
        // No destructor runs for a half-built object: detach the callbacks here.
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    }
}

// libssh keeps a channel that the server has not closed yet after it is freed, and would go
// on calling its callbacks; they must be gone first.
ShellChannel::~ShellChannel()
{
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
}

void ShellChannel::open()
{
    m_closed = false;
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
    m_channel.reset(ssh_channel_new(m_session));
    if (!m_channel || ssh_channel_open_session(m_channel.get()) != SSH_OK)
        throw Failure(QString::fromUtf8(ssh_get_error(m_session)));
    ssh_set_channel_callbacks(m_channel.get(), &m_callbacks);
}

// A refused request may leave the channel unusable, so every attempt gets a fresh channel.
bool ShellChannel::requestShell(bool withSize, int columns, int rows)
{
    open();
    const int pty = withSize ? ssh_channel_request_pty_size(m_channel.get(), "xterm", columns, rows)
                             : ssh_channel_request_pty(m_channel.get());
    return pty == SSH_OK && ssh_channel_request_shell(m_channel.get()) == SSH_OK;
}

void ShellChannel::write(const QByteArray &bytes)
{
    m_pendingInput.append(bytes);
    flush();
}

void ShellChannel::flush()
{
    if (m_closed || m_pendingInput.isEmpty())
        return;
    const qsizetype room = qsizetype(ssh_channel_window_size(m_channel.get()));
    const qsizetype length = std::min(room, m_pendingInput.size());
    if (length == 0)
        return;
    const int written
        = ssh_channel_write(m_channel.get(), m_pendingInput.constData(), uint32_t(length));
    if (written > 0)
        m_pendingInput.remove(0, written);
    else if (written < 0)
        m_pendingInput.clear();
}

void ShellChannel::resize(int columns, int rows)
{
    if (!m_closed)
        ssh_channel_change_pty_size(m_channel.get(), columns, rows);
}

void ShellChannel::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (paused || m_closed)
        return;
    // The window may be used up already, so no new data would come to call onData: what
    // libssh kept is read out here, which also widens the window again.
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const int read = ssh_channel_read_nonblocking(
            m_channel.get(), chunk.data(), uint32_t(chunk.size()), 0);
        if (read <= 0 || m_paused)
            break;
        m_onOutput(chunk.left(read));
    }
}

// Returning less than length leaves the rest with libssh, which offers it again with the
// next data.
int ShellChannel::onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self)
{
    auto *shell = static_cast<ShellChannel *>(self);
    if (shell->m_paused)
        return 0;
    shell->m_onOutput(QByteArray(static_cast<const char *>(data), qsizetype(length)));
    return int(length);
}

void ShellChannel::onClose(ssh_session, ssh_channel, void *self)
{
    static_cast<ShellChannel *>(self)->m_closed = true;
}

} // namespace corvane::core::ssh
