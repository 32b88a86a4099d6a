/*
 * Fakes an SFTP session over an in-memory map of full paths to nodes (folder flag, content,
 * permission bits, modification time), starting with "/". Each operation first goes through
 * request(), which appends a line to `log`, yields once to the event loop, and throws when the
 * line starts with any prefix in `failing`. The operation then checks and changes the map. Open
 * files are handle ids mapped to paths: open() and openTemporary() hand them out, read, write and
 * closeFile look them up, and closeFile drops them. Transfers go in pieces, with a log line and a
 * progress call for each piece.
 */
#include "support/fake_file_session.h"

#include "core/app/failure.h"
#include "core/ssh/remote_path.h"

#include <QCoro/QCoroTimer>
#include <QFile>

#include <sys/stat.h>

namespace corvane::test {

using core::Failure;
using core::SftpEntry;
using core::SftpFile;
namespace SftpOpen = core::SftpOpen;

namespace {
// The file-type bits of a POSIX mode, OR-ed with the permission bits in listdir() and stat().
constexpr quint32 directoryType = 0040000;
constexpr quint32 regularType = 0100000;
} // namespace

FakeFileSession::FakeFileSession()
{
    addDirectory(QStringLiteral("/"));
}

void FakeFileSession::addDirectory(const QString &path, quint32 permissions)
{
    // Every node gets the same fixed modification time, so listings are the same from one run to
    // the next.
    m_nodes.insert(path, {true, {}, permissions, 1700000000});
}

void FakeFileSession::addFile(const QString &path, const QByteArray &content, quint32 permissions)
{
    m_nodes.insert(path, {false, content, permissions, 1700000000});
}

QCoro::Task<void> FakeFileSession::request(QString line)
{
    // The line is logged before the failure check, so refused requests still show in `log`.
    log << line;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Prefixes let one entry refuse a whole kind of call, e.g. "write /a" refuses every write to
    // /a.
    for (const QString &prefix : std::as_const(failing)) {
        if (line.startsWith(prefix))
            throw Failure(QStringLiteral("refused: ") + line);
    }
}

// Scans every node and keeps those whose parent is this path; "/" is skipped so that it never
// lists itself as its own child.
QList<QString> FakeFileSession::childrenOf(const QString &path) const
{
    QList<QString> children;
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        if (it.key() != path && it.key() != QLatin1String("/")
            && core::RemotePath::parent(it.key()) == path)
            children << it.key();
    }
    return children;
}

QString FakeFileSession::pathOf(SftpFile file) const
{
    if (!m_handles.contains(file.id))
        throw Failure(QStringLiteral("The file is not open"));
    return m_handles.value(file.id);
}

QCoro::Task<void> FakeFileSession::connect(QString serverId)
{
    co_await request(QStringLiteral("connect ") + serverId);
}

QCoro::Task<void> FakeFileSession::close()
{
    co_await request(QStringLiteral("close"));
}

QCoro::Task<QList<SftpEntry>> FakeFileSession::listdir(QString path)
{
    co_await request(QStringLiteral("listdir ") + path);
    if (!m_nodes.value(path).directory)
        throw Failure(QStringLiteral("Cannot list %1: no such file or directory").arg(path));
    QList<SftpEntry> entries;
    // "." and ".." come first, as a server would list them.
    entries.append({QStringLiteral("."), {0, directoryType | 0755, {}, {}}});
    entries.append({QStringLiteral(".."), {0, directoryType | 0755, {}, {}}});
    for (const QString &child : childrenOf(path)) {
        const Node &node = m_nodes[child];
        SftpEntry entry{core::RemotePath::lastSegment(child), {}};
        entry.attributes.size = quint64(node.content.size());
        entry.attributes.mode = (node.directory ? directoryType : regularType) | node.permissions;
        entry.attributes.modificationTime = node.modified;
        entries.append(entry);
    }
    // Extra names have no node; they only appear in listings, as regular files with mode 0644.
    for (const QString &name : extraNames.values(path))
        entries.append({name, {0, regularType | 0644, {}, {}}});
    co_return entries;
}

QCoro::Task<SftpFile> FakeFileSession::open(QString path, int flags)
{
    co_await request(QStringLiteral("open %1 %2").arg(path).arg(flags));
    if (!m_nodes.contains(path)) {
        // A missing file is created only when the create flag is set and its parent is a folder.
        if (!(flags & SftpOpen::create) || !m_nodes.value(core::RemotePath::parent(path)).directory)
            throw Failure(QStringLiteral("Cannot open %1: no such file or directory").arg(path));
        addFile(path);
    }
    if (m_nodes[path].directory)
        throw Failure(QStringLiteral("Cannot open %1: the server reported a failure").arg(path));
    // Truncation happens on open, before any write.
    if (flags & SftpOpen::truncate)
        m_nodes[path].content.clear();
    const quint64 id = ++m_nextHandle;
    m_handles.insert(id, path);
    co_return SftpFile{id};
}

QCoro::Task<QByteArray> FakeFileSession::readAll(SftpFile file)
{
    const QString path = pathOf(file);
    co_await request(QStringLiteral("read ") + path);
    co_return m_nodes.value(path).content;
}

QCoro::Task<void> FakeFileSession::write(SftpFile file, QByteArray data, qint64 offset)
{
    const QString path = pathOf(file);
    co_await request(QStringLiteral("write %1 %2+%3").arg(path).arg(offset).arg(data.size()));
    QByteArray &content = m_nodes[path].content;
    // A write past the end pads with zero bytes: writing 3 bytes at offset 5 into a 2-byte file
    // gives 8 bytes, with bytes 2 to 4 zero.
    if (content.size() < offset + data.size())
        content.resize(offset + data.size(), '\0');
    content.replace(offset, data.size(), data);
}

QCoro::Task<void> FakeFileSession::closeFile(SftpFile file)
{
    const QString path = pathOf(file);
    // The handle is dropped before the request, so a refused closeFile still leaves the file
    // closed.
    m_handles.remove(file.id);
    co_await request(QStringLiteral("closeFile ") + path);
}

QCoro::Task<void> FakeFileSession::remove(QString path)
{
    co_await request(QStringLiteral("remove ") + path);
    // remove() refuses folders and missing paths; folders go through rmdir() or removeTree().
    if (!m_nodes.contains(path) || m_nodes[path].directory)
        throw Failure(QStringLiteral("Cannot delete %1: the server reported a failure").arg(path));
    m_nodes.remove(path);
}

QCoro::Task<void> FakeFileSession::rmdir(QString path)
{
    co_await request(QStringLiteral("rmdir ") + path);
    // Only an empty folder can be removed.
    if (!m_nodes.value(path).directory || !childrenOf(path).isEmpty())
        throw Failure(
            QStringLiteral("Cannot delete the folder %1: the server reported a failure").arg(path));
    m_nodes.remove(path);
}

QCoro::Task<bool> FakeFileSession::removeTree(QString path)
{
    // Without commands the refusal is logged and reported as false, and nothing is removed.
    if (!runsCommands) {
        co_await request(QStringLiteral("removeTree %1 refused").arg(path));
        co_return false;
    }
    co_await request(QStringLiteral("removeTree ") + path);
    if (!m_nodes.value(path).directory)
        throw Failure(QStringLiteral("Cannot delete the folder %1: not a folder").arg(path));
    // The trailing slash keeps "/a/bc" from matching when "/a/b" is removed.
    const QString inside = path + QLatin1Char('/');
    m_nodes.removeIf(
        [&](const auto &node) { return node.key() == path || node.key().startsWith(inside); });
    co_return true;
}

QCoro::Task<void> FakeFileSession::mkdir(QString path)
{
    co_await request(QStringLiteral("mkdir ") + path);
    if (m_nodes.contains(path))
        throw Failure(QStringLiteral("Cannot create the folder %1: file already exists").arg(path));
    addDirectory(path);
}

QCoro::Task<void> FakeFileSession::rename(QString from, QString to)
{
    co_await request(QStringLiteral("rename %1 %2").arg(from, to));
    if (!m_nodes.contains(from) || m_nodes.contains(to))
        throw Failure(
            QStringLiteral("Cannot rename %1 to %2: the server reported a failure").arg(from, to));
    m_nodes.insert(to, m_nodes.take(from));
}

QCoro::Task<std::optional<core::SftpAttributes>> FakeFileSession::stat(QString path)
{
    co_await request(QStringLiteral("stat ") + path);
    // A missing path gives nullopt, not a failure.
    if (!m_nodes.contains(path))
        co_return std::nullopt;
    const Node &node = m_nodes[path];
    core::SftpAttributes attributes;
    attributes.size = quint64(node.content.size());
    attributes.mode = (node.directory ? directoryType : regularType) | node.permissions;
    attributes.modificationTime = node.modified;
    co_return attributes;
}

QCoro::Task<QString> FakeFileSession::resolveLinks(QString path)
{
    co_await request(QStringLiteral("resolveLinks ") + path);
    // No links are modeled, so every path resolves to itself.
    co_return path;
}

QCoro::Task<SftpFile> FakeFileSession::openTemporary(QString path)
{
    co_await request(QStringLiteral("openTemporary ") + path);
    // The temporary file must be new and must sit in an existing folder; it gets mode 0600.
    if (m_nodes.contains(path) || !m_nodes.value(core::RemotePath::parent(path)).directory)
        throw Failure(QStringLiteral("Cannot create a temporary file in %1: permission denied")
                          .arg(core::RemotePath::parent(path)));
    addFile(path, {}, 0600);
    const quint64 id = ++m_nextHandle;
    m_handles.insert(id, path);
    co_return SftpFile{id};
}

QCoro::Task<void> FakeFileSession::setPermissions(QString path, quint32 permissions)
{
    // Permissions are logged in octal, e.g. "setPermissions /f 644".
    co_await request(QStringLiteral("setPermissions %1 %2").arg(path).arg(permissions, 0, 8));
    if (!m_nodes.contains(path))
        throw Failure(QStringLiteral("Cannot set the permissions of %1: no such file or directory")
                          .arg(path));
    m_nodes[path].permissions = permissions;
}

QCoro::Task<void> FakeFileSession::replace(QString from, QString to)
{
    co_await request(QStringLiteral("replace %1 %2").arg(from, to));
    // Unlike rename(), replace() overwrites an existing target as long as it is not a folder.
    if (!m_nodes.contains(from) || m_nodes.value(to).directory)
        throw Failure(QStringLiteral("Cannot replace %1: the server reported a failure").arg(to));
    m_nodes.insert(to, m_nodes.take(from));
}

QCoro::Task<void> FakeFileSession::download(QString remotePath,
                                            QString localPath,
                                            Progress onProgress,
                                            std::stop_token stop)
{
    co_await request(QStringLiteral("download %1 %2").arg(remotePath, localPath));
    // A missing remote path reads as empty content, so it downloads as an empty file and no
    // progress is reported.
    const QByteArray content = m_nodes.value(remotePath).content;
    QFile local(localPath);
    if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(QStringLiteral("Cannot write %1").arg(localPath));
    for (qint64 done = 0; done < content.size();) {
        if (stop.stop_requested()) {
            // A cancelled download deletes the partial local file before it throws.
            local.remove();
            throw Failure(QStringLiteral("Transfer cancelled"));
        }
        const QByteArray piece = content.mid(done, downloadPiece);
        local.write(piece);
        local.flush();
        done += piece.size();
        // Each piece is logged with the bytes done so far, e.g. "piece /f 4096".
        co_await request(QStringLiteral("piece %1 %2").arg(remotePath).arg(done));
        if (onProgress)
            onProgress(done, content.size());
    }
}

QCoro::Task<void> FakeFileSession::upload(QString localPath,
                                          QString remotePath,
                                          Progress onProgress,
                                          std::stop_token stop)
{
    co_await request(QStringLiteral("upload ") + remotePath);
    // Cancellation is checked before the local file is opened; from then on, sendPieces() checks
    // it before each piece.
    if (stop.stop_requested())
        throw Failure(QStringLiteral("Transfer cancelled"));
    QFile local(localPath);
    if (!local.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(localPath, local.errorString()));
    if (!m_nodes.value(core::RemotePath::parent(remotePath)).directory
        || m_nodes.value(remotePath).directory)
        throw Failure(
            QStringLiteral("Cannot open %1: the server reported a failure").arg(remotePath));
    // An existing target keeps its permissions; otherwise the local file's mode bits are used, or
    // 0644 when stat fails.
    quint32 permissions = 0644;
    struct ::stat source = {};
    if (m_nodes.contains(remotePath))
        permissions = m_nodes[remotePath].permissions;
    else if (::stat(QFile::encodeName(localPath).constData(), &source) == 0)
        permissions = quint32(source.st_mode & 07777);
    auto sending = sendPieces(local, remotePath, std::move(onProgress), stop);
    const QByteArray content = co_await sending;
    // The node is written only after every piece is sent, so a cancelled or refused upload leaves
    // any earlier content as it was.
    addFile(remotePath, content, permissions);
}

QCoro::Task<QByteArray> FakeFileSession::sendPieces(QFile &local,
                                                    QString remotePath,
                                                    Progress onProgress,
                                                    std::stop_token stop)
{
    const qint64 total = local.size();
    QByteArray sent;
    // Reads until an empty read; each piece is logged at its offset, and progress reports the
    // bytes done against the local file's size.
    for (qint64 done = 0;;) {
        if (stop.stop_requested())
            throw Failure(QStringLiteral("Transfer cancelled"));
        const QByteArray piece = local.read(uploadPiece);
        if (piece.isEmpty())
            co_return sent;
        co_await request(
            QStringLiteral("write %1 %2+%3").arg(remotePath).arg(done).arg(piece.size()));
        sent.append(piece);
        done += piece.size();
        if (onProgress)
            onProgress(done, total);
    }
}

} // namespace corvane::test
