#pragma once

#include "core/ssh/ssh_handles.h"

#include <libssh/callbacks.h>

#include <QByteArray>

#include <functional>

namespace corvane::core::ssh {

// The interactive shell of a connection: a pseudo-terminal session whose output is handed on
// chunk by chunk as libssh processes it, and whose input is queued and written only as far as
// the channel window allows, so a paste into a busy shell never blocks the worker thread.
//
// Output can be paused: libssh then keeps what arrives and stops widening the channel window,
// so the server holds back the rest (and the program writing it blocks) instead of this side
// buffering a flood without bound.
class ShellChannel final
{
public:
    using OutputHandler = std::function<void(QByteArray)>;

    // Opens the channel and starts the shell on an xterm of the given size, or with the
    // server's default terminal settings when it refuses that; throws Failure when it refuses
    // both.
    ShellChannel(ssh_session session, int columns, int rows, OutputHandler onOutput);
    ~ShellChannel();
    ShellChannel(const ShellChannel &) = delete;
    ShellChannel &operator=(const ShellChannel &) = delete;

    bool isClosed() const { return m_closed; }
    void write(const QByteArray &bytes);
    // Writes what the window now allows; the worker calls it after every round of packets.
    void flush();
    void resize(int columns, int rows);
    // While paused no output is handed on; resuming hands on what libssh kept meanwhile.
    void setPaused(bool paused);

private:
    void open();
    bool requestShell(bool withSize, int columns, int rows);
    static int onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self);
    static void onClose(ssh_session, ssh_channel, void *self);

    ssh_session m_session;
    OutputHandler m_onOutput;
    QByteArray m_pendingInput;
    bool m_closed = false;
    bool m_paused = false;
    ssh_channel_callbacks_struct m_callbacks{};
    // Declared last: the channel goes before the callbacks it points to.
    ChannelHandle m_channel;
};

} // namespace corvane::core::ssh
