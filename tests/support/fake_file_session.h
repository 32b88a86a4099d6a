#pragma once

#include "core/files/file_session.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <memory>

namespace corvane::test {

// A server file system in memory that records every request in the order it arrived. Every
// request completes on a later turn of the event loop, as a real one would, and any of them
// can be made to fail by its log line.
class FakeFileSession final : public core::FileSession
{
public:
    struct Node
    {
        bool directory = false;
        QByteArray content;
        quint32 permissions = 0644;
        std::optional<qint64> modified;
    };

    FakeFileSession();

    void addDirectory(const QString &path, quint32 permissions = 0755);
    void addFile(const QString &path, const QByteArray &content = {}, quint32 permissions = 0644);
    bool exists(const QString &path) const { return m_nodes.contains(path); }
    QByteArray content(const QString &path) const { return m_nodes.value(path).content; }
    quint32 permissions(const QString &path) const { return m_nodes.value(path).permissions; }
    QStringList paths() const { return m_nodes.keys(); }

    QCoro::Task<void> connect(QString serverId) override;
    QCoro::Task<void> close() override;
    QCoro::Task<QList<core::SftpEntry>> listdir(QString path) override;
    QCoro::Task<core::SftpFile> open(QString path, int flags) override;
    QCoro::Task<QByteArray> readAll(core::SftpFile file) override;
    QCoro::Task<void> write(core::SftpFile file, QByteArray data, qint64 offset) override;
    QCoro::Task<void> closeFile(core::SftpFile file) override;
    QCoro::Task<void> remove(QString path) override;
    QCoro::Task<void> rmdir(QString path) override;
    // Removes the whole tree at once ("removeTree <path>") while runsCommands holds; logged
    // as "removeTree <path> refused" and false otherwise.
    QCoro::Task<bool> removeTree(QString path) override;
    QCoro::Task<void> mkdir(QString path) override;
    QCoro::Task<void> rename(QString from, QString to) override;
    QCoro::Task<std::optional<core::SftpAttributes>> stat(QString path) override;
    // Knows no links: every path is its own end ("resolveLinks path").
    QCoro::Task<QString> resolveLinks(QString path) override;
    // Logged as "openTemporary <folder>/<temporary>": the name is random.
    QCoro::Task<core::SftpFile> openTemporary(QString path) override;
    // Logged with the bits in octal: "setPermissions <temporary> 640".
    QCoro::Task<void> setPermissions(QString path, quint32 permissions) override;
    QCoro::Task<void> replace(QString from, QString to) override;
    QCoro::Task<void> download(QString remotePath,
                               QString localPath,
                               Progress onProgress,
                               std::stop_token stop) override;
    // Behaves as the streamed upload on the connection's worker does: the local file is opened
    // before anything on the server changes, then goes out in pieces at consecutive offsets,
    // each one its own request ("write /f 32768+32768") and progress report. The target takes
    // the new content (keeping its permission bits, or taking the local file's when new) only
    // once every piece arrived: a failed or stopped upload leaves it as it was.
    QCoro::Task<void> upload(QString localPath,
                             QString remotePath,
                             Progress onProgress,
                             std::stop_token stop) override;

    // Every request as "verb path [details]", e.g. "write /f 32768+32768".
    QStringList log;
    // Requests whose log line starts with one of these fail.
    QStringList failing;
    // Whether the server runs commands such as the one removeTree sends.
    bool runsCommands = true;
    // Entries listdir adds to the listing of a folder, as a server may send them; each is
    // listed as a regular file of mode 0644.
    QMultiMap<QString, QString> extraNames;
    // Pieces a download is cut into.
    qint64 downloadPiece = 4096;
    // Pieces an upload is cut into.
    static constexpr qint64 uploadPiece = 32768;
    int openFiles() const { return int(m_handles.size()); }
    // Expires when the session is destroyed, which its owner may do on a later turn.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>();

    QCoro::Task<void> request(QString line);
    QString pathOf(core::SftpFile file) const;
    QList<QString> childrenOf(const QString &path) const;
    QCoro::Task<QByteArray>
    sendPieces(QFile &local, QString remotePath, Progress onProgress, std::stop_token stop);

    QMap<QString, Node> m_nodes;
    QMap<quint64, QString> m_handles;
    quint64 m_nextHandle = 0;
};

} // namespace corvane::test
