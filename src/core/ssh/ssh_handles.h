#pragma once

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <memory>

// Owning wrappers for the libssh C handles used by the worker side of a connection. They are
// internal to src/core/ssh: no public header includes this file.
namespace corvane::core::ssh {

template<auto Free>
struct HandleDeleter
{
    template<class T>
    void operator()(T *handle) const noexcept
    {
        Free(handle);
    }
};

template<class Pointer, auto Free>
using Handle = std::unique_ptr<std::remove_pointer_t<Pointer>, HandleDeleter<Free>>;

using SessionHandle = Handle<ssh_session, ssh_free>;
using KeyHandle = Handle<ssh_key, ssh_key_free>;
using EventHandle = Handle<ssh_event, ssh_event_free>;
using SftpSessionHandle = Handle<sftp_session, sftp_free>;
using SftpAttributesHandle = Handle<sftp_attributes, sftp_attributes_free>;

inline void freeLibsshString(char *text) noexcept
{
    ssh_string_free_char(text);
}
using LibsshString = Handle<char *, freeLibsshString>;

inline void freePublicKeyHash(unsigned char *hash) noexcept
{
    ssh_clean_pubkey_hash(&hash);
}
using PublicKeyHash = Handle<unsigned char *, freePublicKeyHash>;

// A channel is closed before it is freed so the server sees an orderly end.
inline void closeAndFreeChannel(ssh_channel channel) noexcept
{
    if (!ssh_channel_is_closed(channel))
        ssh_channel_close(channel);
    ssh_channel_free(channel);
}
using ChannelHandle = Handle<ssh_channel, closeAndFreeChannel>;

inline void closeSftpFile(sftp_file file) noexcept
{
    sftp_close(file);
}
using SftpFileHandle = Handle<sftp_file, closeSftpFile>;

inline void closeSftpDir(sftp_dir dir) noexcept
{
    sftp_closedir(dir);
}
using SftpDirHandle = Handle<sftp_dir, closeSftpDir>;

} // namespace corvane::core::ssh
