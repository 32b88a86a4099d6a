/*
 * Implements the worker-side SFTP operations on libssh's sftp API and turns each failing call into
 * a Failure built by raise. Open files live in m_files under ids counted up from 1, so callers
 * hold plain numbers and fileFor maps them back to handles. closeFile and the destructor release
 * those handles. Listings fetch details for each symbolic link, resolveLinks walks link chains
 * with lstat and readlink, and replace chooses between one rename and a move-aside sequence.
 * writeFully splits large writes into pieces kept under the server's packet limit.
 */
#include "core/ssh/sftp_connection.h"

#include "core/app/failure.h"
#include "core/ssh/remote_path.h"
#include "core/ssh/sftp_reader.h"

#include <fcntl.h>

namespace corvane::core::ssh {

namespace {

// OpenSSH's server drops the connection on a packet over 256 KiB; stay well below.
constexpr qint64 writePiece = 128 * 1024;

int posixFlags(int sftpFlags)
{
    // Example: read|write|create gives O_RDWR|O_CREAT. With neither read nor write set, O_RDONLY
    // is used.
    const bool read = sftpFlags & SftpOpen::read;
    const bool write = sftpFlags & SftpOpen::write;
    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (sftpFlags & SftpOpen::create)
        flags |= O_CREAT;
    if (sftpFlags & SftpOpen::truncate)
        flags |= O_TRUNC;
    if (sftpFlags & SftpOpen::exclusive)
        flags |= O_EXCL;
    return flags;
}

SftpAttributes toAttributes(sftp_attributes raw)
{
    SftpAttributes attributes;
    // Only fields the server marked as present are copied. Others stay as a default-constructed
    // SftpAttributes has them.
    if (raw->flags & SSH_FILEXFER_ATTR_SIZE)
        attributes.size = raw->size;
    if (raw->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
        attributes.mode = raw->permissions;
    // SFTP flags access and modification time together, so both are set at once.
    if (raw->flags & SSH_FILEXFER_ATTR_ACMODTIME) {
        attributes.accessTime = raw->atime;
        attributes.modificationTime = raw->mtime;
    }
    return attributes;
}

} // namespace

QString sftpErrorText(int code)
{
    switch (code) {
    case SSH_FX_EOF:
        return QStringLiteral("end of file");
    case SSH_FX_NO_SUCH_FILE:
        return QStringLiteral("no such file or directory");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("permission denied");
    case SSH_FX_FAILURE:
        return QStringLiteral("the server reported a failure");
    case SSH_FX_BAD_MESSAGE:
        return QStringLiteral("bad message");
    case SSH_FX_NO_CONNECTION:
    case SSH_FX_CONNECTION_LOST:
        return QStringLiteral("the connection was lost");
    case SSH_FX_OP_UNSUPPORTED:
        return QStringLiteral("operation not supported by the server");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QStringLiteral("file already exists");
    // For codes without a text, callers fall back to libssh's session error string.
    default:
        return {};
    }
}

SftpConnection::SftpConnection(ssh_session session)
    : m_session(session)
    , m_sftp(sftp_new(session))
{
    // When sftp_new fails there is no SFTP session to ask, so the message comes from the SSH
    // session. A failed init goes through raise.
    if (!m_sftp)
        throw Failure(
            QStringLiteral("Cannot start SFTP: %1").arg(QString::fromUtf8(ssh_get_error(session))));
    if (sftp_init(m_sftp.get()) != SSH_OK)
        raise(QStringLiteral("start SFTP"), {});
}

SftpConnection::~SftpConnection()
{
    // Clearing here closes every open file while m_sftp is still alive, before any member is
    // destroyed.
    m_files.clear();
}

void SftpConnection::raise(const QString &action, const QString &path) const
{
    // The SFTP status text is preferred, with libssh's session error as fallback. Example: action
    // "list", path "/tmp" and a denied status give "Cannot list /tmp: permission denied".
    QString reason = sftpErrorText(sftp_get_error(m_sftp.get()));
    if (reason.isEmpty())
        reason = QString::fromUtf8(ssh_get_error(m_session));
    const QString what = path.isEmpty() ? action : QStringLiteral("%1 %2").arg(action, path);
    throw Failure(QStringLiteral("Cannot %1: %2").arg(what, reason));
}

QList<SftpEntry> SftpConnection::listdir(const QString &path)
{
    const SftpDirHandle dir(sftp_opendir(m_sftp.get(), path.toUtf8().constData()));
    if (!dir)
        raise(QStringLiteral("list"), path);
    QList<SftpEntry> entries;
    // sftp_readdir returns null both at the end and on an error. sftp_dir_eof below tells the two
    // apart.
    while (const SftpAttributesHandle raw{sftp_readdir(m_sftp.get(), dir.get())}) {
        entries.append({QString::fromUtf8(raw->name), toAttributes(raw.get())});
    }
    if (!sftp_dir_eof(dir.get()))
        raise(QStringLiteral("list"), path);
    // Link details are fetched only after the whole directory is read. Each link costs one
    // readlink and one stat request.
    for (SftpEntry &entry : entries) {
        if (entry.attributes.hasType(SftpAttributes::linkType))
            linkDetails(path, entry);
    }
    return entries;
}

// A link that cannot be read or followed is still listed; it just shows as broken.
void SftpConnection::linkDetails(const QString &folder, SftpEntry &entry)
{
    const QString path = RemotePath::join(folder, entry.name);
    const LibsshString target(sftp_readlink(m_sftp.get(), path.toUtf8().constData()));
    // Neither lookup throws. A link whose target or linked attributes stay unset shows as broken.
    if (target)
        entry.linkTarget = QString::fromUtf8(target.get());
    const SftpAttributesHandle raw(sftp_stat(m_sftp.get(), path.toUtf8().constData()));
    if (raw)
        entry.linked = toAttributes(raw.get());
}

std::optional<SftpAttributes> SftpConnection::attributesOf(sftp_attributes raw, const QString &path)
{
    // Taking ownership first frees the attributes on every path out of the function.
    const SftpAttributesHandle owned(raw);
    if (owned)
        return toAttributes(owned.get());
    // A missing file is an answer and not an error. Any other failure throws through raise.
    if (sftp_get_error(m_sftp.get()) == SSH_FX_NO_SUCH_FILE)
        return std::nullopt;
    raise(QStringLiteral("read the attributes of"), path);
}

std::optional<SftpAttributes> SftpConnection::stat(const QString &path)
{
    return attributesOf(sftp_stat(m_sftp.get(), path.toUtf8().constData()), path);
}

std::optional<SftpAttributes> SftpConnection::lstat(const QString &path)
{
    return attributesOf(sftp_lstat(m_sftp.get(), path.toUtf8().constData()), path);
}

QString SftpConnection::readlink(const QString &path)
{
    const LibsshString target(sftp_readlink(m_sftp.get(), path.toUtf8().constData()));
    if (!target)
        raise(QStringLiteral("read the link"), path);
    return QString::fromUtf8(target.get());
}

QString SftpConnection::resolveLinks(const QString &path)
{
    // As many hops as Linux follows before it gives up with ELOOP.
    constexpr int maxHops = 40;
    QString current = path;
    // Example: a links to b, b links to /c, and /c is a regular file. The loop lstats a, b and /c,
    // then returns /c. A path that does not exist ends the walk at once with that path.
    for (int hop = 0; hop < maxHops; ++hop) {
        const std::optional<SftpAttributes> attributes = lstat(current);
        if (!attributes || !attributes->hasType(SftpAttributes::linkType))
            return current;
        current = RemotePath::linkDestination(current, readlink(current));
    }
    // Reached only after 40 links in a row, which also ends cycles.
    throw Failure(QStringLiteral("Cannot open %1: too many levels of symbolic links").arg(path));
}

void SftpConnection::setPermissions(const QString &path, quint32 permissions)
{
    // Only permission and special bits (07777) are sent, so file type bits in the given mode are
    // dropped.
    if (sftp_chmod(m_sftp.get(), path.toUtf8().constData(), mode_t(permissions & 07777)) != 0)
        raise(QStringLiteral("set the permissions of"), path);
}

SftpFileHandle SftpConnection::createTemporary(const QString &path)
{
    // O_EXCL makes the call fail if path already exists, so an existing file is never reused. Mode
    // 0600 limits access to the owner.
    SftpFileHandle file(sftp_open(
        m_sftp.get(), path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL, mode_t(0600)));
    if (!file)
        raise(QStringLiteral("create a temporary file in"), RemotePath::parent(path));
    return file;
}

quint64 SftpConnection::openTemporary(const QString &path)
{
    const quint64 id = ++m_nextFile;
    // The id is spent even when createTemporary throws. Ids are never reused.
    m_files.emplace(id, createTemporary(path));
    return id;
}

void SftpConnection::replace(const QString &from, const QString &to)
{
    const QByteArray fromBytes = from.toUtf8();
    const QByteArray toBytes = to.toUtf8();
#if LIBSSH_VERSION_INT >= SSH_VERSION_INT(0, 11, 0)
    // From 0.11 on, libssh renames through this extension, which replaces the target in one step.
    if (sftp_extension_supported(m_sftp.get(), "posix-rename@openssh.com", "1")) {
        if (sftp_rename(m_sftp.get(), fromBytes.constData(), toBytes.constData()) != 0)
            raise(QStringLiteral("replace"), to);
        return;
    }
#endif
    // A plain SFTP rename refuses to replace an existing file.
    if (sftp_rename(m_sftp.get(), fromBytes.constData(), toBytes.constData()) == 0)
        return;
    QString refusal = sftpErrorText(sftp_get_error(m_sftp.get()));
    if (refusal.isEmpty())
        refusal = QString::fromUtf8(ssh_get_error(m_session));
    // The fallback applies only when to exists and is not a directory, and from exists. Otherwise
    // the rename's own refusal is the real cause.
    const std::optional<SftpAttributes> existing = lstat(to);
    if (!existing || existing->hasType(SftpAttributes::directoryType) || !lstat(from))
        throw Failure(QStringLiteral("Cannot replace %1: %2").arg(to, refusal));
    // The old file is moved aside first, so its content survives if the second rename fails.
    const QString aside = RemotePath::temporaryBeside(to);
    const QByteArray asideBytes = aside.toUtf8();
    if (sftp_rename(m_sftp.get(), toBytes.constData(), asideBytes.constData()) != 0)
        raise(QStringLiteral("replace"), to);
    if (sftp_rename(m_sftp.get(), fromBytes.constData(), toBytes.constData()) != 0) {
        QString reason = sftpErrorText(sftp_get_error(m_sftp.get()));
        if (reason.isEmpty())
            reason = QString::fromUtf8(ssh_get_error(m_session));
        // Puts the old file back under to before reporting why the new one could not follow.
        sftp_rename(m_sftp.get(), asideBytes.constData(), toBytes.constData());
        throw Failure(QStringLiteral("Cannot replace %1: %2").arg(to, reason));
    }
    // The old copy is deleted only once the new file is in place. This call's result is not
    // checked.
    sftp_unlink(m_sftp.get(), asideBytes.constData());
}

SftpFileHandle SftpConnection::openStream(const QString &path, int sftpFlags, quint32 permissions)
{
    SftpFileHandle file(sftp_open(
        m_sftp.get(), path.toUtf8().constData(), posixFlags(sftpFlags), mode_t(permissions)));
    if (!file)
        raise(QStringLiteral("open"), path);
    return file;
}

// A file created without explicit permissions gets what the server's umask leaves of 0666,
// as if no attributes had been sent.
quint64 SftpConnection::open(const QString &path, int sftpFlags, std::optional<quint32> permissions)
{
    const quint64 id = ++m_nextFile;
    m_files.emplace(id, openStream(path, sftpFlags, permissions.value_or(0666)));
    return id;
}

sftp_file SftpConnection::fileFor(quint64 id) const
{
    const auto it = m_files.find(id);
    // Unknown ids, including ones already closed, throw rather than reach libssh.
    if (it == m_files.end())
        throw Failure(QStringLiteral("The file is not open"));
    return it->second.get();
}

QByteArray SftpConnection::readAll(quint64 id)
{
    const sftp_file file = fileFor(id);
    // Seeking to 0 makes readAll return the whole file, even after earlier writes moved the
    // offset.
    if (sftp_seek64(file, 0) != 0)
        raise(QStringLiteral("read"), {});
    SftpReader reader(file);
    QByteArray content;
    // The reader's expected size only sizes the reservation. The loop reads until it gets an empty
    // piece.
    content.reserve(qsizetype(reader.expectedSize()));
    for (QByteArray piece = reader.next(); !piece.isEmpty(); piece = reader.next())
        content.append(piece);
    return content;
}

void writeFully(sftp_file file, const char *data, qint64 length)
{
    while (length > 0) {
        // Example: 300 KiB goes out as 128, 128 and 44 KiB. A short write advances only by what
        // was accepted.
        const ssize_t written = sftp_write(file, data, size_t(std::min(length, writePiece)));
        // Zero counts as a failure, so a write that makes no progress cannot loop forever.
        if (written <= 0)
            throw Failure(
                QStringLiteral("Cannot write: %1").arg(sftpErrorText(sftp_get_error(file->sftp))));
        data += written;
        length -= written;
    }
}

void SftpConnection::write(quint64 id, const QByteArray &data, quint64 offset)
{
    const sftp_file file = fileFor(id);
    if (sftp_seek64(file, offset) != 0)
        raise(QStringLiteral("write"), {});
    writeFully(file, data.constData(), data.size());
}

void SftpConnection::closeFile(quint64 id)
{
    const auto it = m_files.find(id);
    if (it == m_files.end())
        throw Failure(QStringLiteral("The file is not open"));
    // The handle leaves the map before closing, so the id is gone even when sftp_close fails and
    // this throws.
    sftp_file file = it->second.release();
    m_files.erase(it);
    if (sftp_close(file) != SSH_NO_ERROR)
        raise(QStringLiteral("close the file"), {});
}

void SftpConnection::mkdir(const QString &path, quint32 permissions)
{
    if (sftp_mkdir(m_sftp.get(), path.toUtf8().constData(), mode_t(permissions)) != 0)
        raise(QStringLiteral("create the folder"), path);
}

void SftpConnection::remove(const QString &path)
{
    if (sftp_unlink(m_sftp.get(), path.toUtf8().constData()) != 0)
        raise(QStringLiteral("delete"), path);
}

void SftpConnection::rmdir(const QString &path)
{
    if (sftp_rmdir(m_sftp.get(), path.toUtf8().constData()) != 0)
        raise(QStringLiteral("delete the folder"), path);
}

void SftpConnection::rename(const QString &from, const QString &to)
{
    if (sftp_rename(m_sftp.get(), from.toUtf8().constData(), to.toUtf8().constData()) != 0)
        raise(QStringLiteral("rename"), QStringLiteral("%1 to %2").arg(from, to));
}

} // namespace corvane::core::ssh
