/*
 * Backs the file manager page. One controller holds a FileSession, the current path with its
 * listing and breadcrumbs, and loading, connection and transfer flags, each published with its
 * change signal. Each user action is a coroutine: it asks through the dialog ports, calls the
 * session, then lists the current folder again and toasts the outcome. After awaits, the actions
 * check that the controller still exists before touching members. onReady connects and lists "/".
 * onClose, also run by the destructor, stops transfers and hands the session to a detached task
 * that closes it.
 */
#include "core/files/file_manager_controller.h"

#include "core/app/busy_scope.h"
#include "core/app/dialogs.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/files/editor_text.h"
#include "core/files/file_dialogs.h"
#include "core/files/file_session.h"
#include "core/files/local_files.h"
#include "core/ssh/remote_path.h"

#include <QFileInfo>

namespace corvane::core {

namespace {

// The entry itself, never what a link leads to: a delete must not follow links.
bool isDirectoryEntry(const SftpEntry &entry)
{
    // Reads only the entry's own attributes, never those of a link's target.
    return entry.attributes.hasType(SftpAttributes::directoryType);
}

// Larger files are better served by a download than by the editor, which holds them whole.
constexpr quint64 editableSize = 5 * 1024 * 1024;

// Only a regular file can be read to its end and written back: a named pipe would block the
// connection for good, a device could be read forever.
void requireEditable(const QString &name, const SftpAttributes &attributes)
{
    if (!attributes.hasType(SftpAttributes::regularType)) {
        // Without a mode the type is 0, which matches none of the cases below and leaves "not a
        // regular file".
        const quint32 type = attributes.mode ? *attributes.mode & SftpAttributes::typeMask : 0;
        QString kind = QStringLiteral("not a regular file");
        if (type == SftpAttributes::directoryType)
            kind = QStringLiteral("a folder");
        else if (type == SftpAttributes::fifoType)
            kind = QStringLiteral("a named pipe");
        else if (type == SftpAttributes::characterDeviceType
                 || type == SftpAttributes::blockDeviceType)
            kind = QStringLiteral("a device");
        else if (type == SftpAttributes::socketType)
            kind = QStringLiteral("a socket");
        throw Failure(
            QStringLiteral("\"%1\" is %2; only regular files can be edited").arg(name, kind));
    }
    // A size the server does not give passes, and the whole file is then read.
    if (attributes.size && *attributes.size > editableSize)
        throw Failure(QStringLiteral("The file is larger than 5 MiB; download it instead"));
}

// Removes a temporary file the save created; the failure that led here is the one to report.
QCoro::Task<void>
discardTemporary(std::shared_ptr<FileSession> session, std::optional<SftpFile> open, QString path)
{
    // A handle still open is closed before the remove; each step's failure is swallowed so the
    // other still runs.
    try {
        if (open) {
            auto closing = session->closeFile(*open);
            co_await closing;
        }
    } catch (const std::exception &) {
        // Closed or not, the file is removed below.
    }
    try {
        auto removing = session->remove(path);
        co_await removing;
    } catch (const std::exception &) {
        // The connection may be gone; nothing else can be done about it.
    }
}

// Closes a session that the controller has let go of; the task keeps it alive until then.
QCoro::Task<void> closeDetached(std::shared_ptr<FileSession> session)
{
    try {
        auto closing = session->close();
        co_await closing;
    } catch (const std::exception &) {
        // Leaving the page does not wait for, or report, a connection that will not close.
    }
}

} // namespace

FileManagerController::FileManagerController(Ports ports,
                                             QString serverId,
                                             std::unique_ptr<FileSession> session,
                                             std::shared_ptr<const Clock> clock,
                                             QObject *parent)
    : QObject(parent)
    , m_ports(ports)
    , m_session(std::move(session))
    , m_clock(SystemClock::orDefault(std::move(clock)))
    , m_serverId(std::move(serverId))
{}

FileManagerController::~FileManagerController()
{
    // Runs the same shutdown when the page never called onClose, so transfers stop and the session
    // gets closed.
    if (!m_closed)
        onClose();
}

void FileManagerController::onReady()
{
    connect();
}

void FileManagerController::onClose()
{
    // Set first, so tasks ending because of the cancellations below show no toast.
    m_closed = true;
    cancelUpload();
    cancelDownload();
    // Emptying m_session makes later session() calls throw; the detached task keeps the session
    // alive until its close ends.
    if (m_session)
        closeDetached(std::exchange(m_session, nullptr));
}

std::shared_ptr<FileSession> FileManagerController::session() const
{
    // Actions call this inside their try, so a closed file manager turns into a Failure handled
    // like any other.
    if (!m_session)
        throw Failure(QStringLiteral("The file manager is closed"));
    return m_session;
}

void FileManagerController::toastSuccess(const QString &message)
{
    if (!m_closed)
        m_ports.toaster.showSuccess(message);
}

void FileManagerController::toastFailure(const QString &action, const std::exception &failure)
{
    if (!m_closed)
        m_ports.toaster.showFailure(action, failure);
}

QCoro::Task<void> FileManagerController::connect()
{
    // After each await below, busy.ownerAlive() is checked before members are touched, since the
    // controller may have been destroyed meanwhile.
    BusyScope busy(this, &FileManagerController::setLoading);
    try {
        auto connecting = session()->connect(m_serverId);
        co_await connecting;
        if (!busy.ownerAlive())
            co_return;
        // Set before the first listing because listDirectory does nothing while disconnected.
        setConnected(true);
        auto listing = listDirectory(QStringLiteral("/"));
        co_await listing;
    } catch (const std::exception &e) {
        if (busy.ownerAlive())
            toastFailure(QStringLiteral("connect"), e);
    }
}

QCoro::Task<void> FileManagerController::listDirectory(QString path)
{
    // Returns quietly before a connection is made or after close.
    if (!m_isConnected || !m_session)
        co_return;
    BusyScope busy(this, &FileManagerController::setLoading);
    try {
        auto listing = session()->listdir(path);
        const QList<SftpEntry> entries = co_await listing;
        if (!busy.ownerAlive())
            co_return;
        // Built before any member changes, so an entry that makes fromEntry throw leaves the
        // previous listing and path shown.
        QList<FileItem> items = FileItem::listing(path, entries, m_clock->now());
        m_files = std::move(items);
        Q_EMIT filesChanged();
        // The path signal fires only on a change; files and breadcrumbs are always announced
        // again.
        if (std::exchange(m_currentPath, path) != path)
            Q_EMIT currentPathChanged();
        m_breadcrumbs = RemotePath::breadcrumbs(path);
        Q_EMIT breadcrumbsChanged();
    } catch (const std::exception &e) {
        if (busy.ownerAlive())
            toastFailure(QStringLiteral("list directory"), e);
    }
}

QCoro::Task<void> FileManagerController::navigateUp()
{
    // The root has no parent to go to.
    if (m_currentPath == QLatin1String("/"))
        co_return;
    auto listing = listDirectory(RemotePath::parent(m_currentPath));
    co_await listing;
}

QCoro::Task<void> FileManagerController::refresh()
{
    auto listing = listDirectory(m_currentPath);
    co_await listing;
}

QCoro::Task<void> FileManagerController::deleteRecursively(std::shared_ptr<FileSession> session,
                                                           QString path)
{
    // Depth first: each subfolder is emptied, then removed with rmdir; files are removed one by
    // one. Entries are judged by their own type, so a link to a folder is removed as a file and
    // never followed.
    auto listing = session->listdir(path);
    const QList<SftpEntry> entries = co_await listing;
    for (const SftpEntry &entry : entries) {
        // A name with a "/" would lead the walk out of the folder; left alone, it keeps the
        // folder from being removed, which says that something is wrong.
        if (!FileItem::isEntryName(entry.name))
            continue;
        const QString child = RemotePath::join(path, entry.name);
        if (isDirectoryEntry(entry)) {
            auto emptying = deleteRecursively(session, child);
            co_await emptying;
            auto removing = session->rmdir(child);
            co_await removing;
        } else {
            auto removing = session->remove(child);
            co_await removing;
        }
    }
}

QCoro::Task<std::optional<QString>>
FileManagerController::sharedFolder(std::shared_ptr<FileSession> session, QString path)
{
    // 0022 covers the group and other write bits: a folder with mode 040775 gives 0020 and counts
    // as shared; one with 040755 gives 0.
    constexpr quint32 othersWrite = 0022;
    // The parent is checked before the folder itself; the first one others can write in, or whose
    // bits are unknown, is returned.
    for (const QString &folder : {RemotePath::parent(path), path}) {
        auto looking = session->stat(folder);
        const std::optional<SftpAttributes> attributes = co_await looking;
        // Bits the server does not tell are no proof that nobody else can write there.
        if (!attributes || !attributes->mode || (*attributes->mode & othersWrite))
            co_return folder;
    }
    co_return std::nullopt;
}

QCoro::Task<void> FileManagerController::deleteFile(FileItem item)
{
    // The QPointer guards the wait for the dialog, since the BusyScope starts only after it.
    QPointer<FileManagerController> self(this);
    auto asking
        = m_ports.fileDialogs.confirmDestructive(QStringLiteral("Delete"),
                                                 QStringLiteral("Delete \"%1\"?").arg(item.name),
                                                 QStringLiteral("Delete"),
                                                 QStringLiteral("Cancel"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    BusyScope busy(this, &FileManagerController::setLoading);
    try {
        const std::shared_ptr<FileSession> files = session();
        // A link goes alone, even one to a folder: what it points at is not the user's choice.
        if (item.isDirectory && !item.isSymlink) {
            // When removeTree reports false, the folder is emptied here request by request, after
            // a warning if it or its parent is shared.
            auto removingTree = files->removeTree(item.path);
            const bool removed = co_await removingTree;
            if (!removed) {
                if (!busy.ownerAlive())
                    co_return;
                auto checking = sharedFolder(files, item.path);
                const std::optional<QString> shared = co_await checking;
                if (!busy.ownerAlive())
                    co_return;
                if (shared) {
                    auto warning = m_ports.fileDialogs.confirmDestructive(
                        QStringLiteral("Delete"),
                        QStringLiteral("Others can write in \"%1\", and this server does not "
                                       "run commands, so \"%2\" is deleted entry by entry. "
                                       "Someone who swaps a folder inside it for a link "
                                       "meanwhile could get files elsewhere deleted. Delete "
                                       "anyway?")
                            .arg(*shared, item.name),
                        QStringLiteral("Delete Anyway"),
                        QStringLiteral("Cancel"));
                    const bool anyway = co_await warning;
                    if (!busy.ownerAlive() || !anyway)
                        co_return;
                }
                // Children first, then the folder itself, which rmdir can remove once it is empty.
                auto emptying = deleteRecursively(files, item.path);
                co_await emptying;
                auto removing = files->rmdir(item.path);
                co_await removing;
            }
        } else {
            auto removing = files->remove(item.path);
            co_await removing;
        }
        if (!busy.ownerAlive())
            co_return;
        // The listing is refreshed before the success toast, and only while the controller still
        // exists.
        auto listing = listDirectory(m_currentPath);
        co_await listing;
        if (busy.ownerAlive())
            toastSuccess(QStringLiteral("Deleted successfully"));
    } catch (const std::exception &e) {
        if (busy.ownerAlive())
            toastFailure(QStringLiteral("delete"), e);
    }
}

// The return value decides the dialog: true closes it, false keeps it open. An empty or unchanged
// name, or a controller that is gone, closes it without sending a request.
QCoro::Task<bool> FileManagerController::renameTo(QPointer<FileManagerController> self,
                                                  std::shared_ptr<FileSession> session,
                                                  FileItem item,
                                                  QString typed,
                                                  std::shared_ptr<bool> renamed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name == item.name || !self)
        co_return true;
    try {
        // The entry is renamed into the folder shown at the time of the submission.
        auto renaming = session->rename(item.path, RemotePath::join(self->m_currentPath, name));
        co_await renaming;
    } catch (const std::exception &) {
        // The dialog stays open for another name; the request's refusal is not shown.
        co_return false;
    }
    // The flag is set only after the listing, so the success toast follows a refreshed view; a
    // controller gone in between still counts the rename as done.
    if (self) {
        auto listing = self->listDirectory(self->m_currentPath);
        co_await listing;
    }
    *renamed = true;
    co_return true;
}

QCoro::Task<void> FileManagerController::renameFile(FileItem item)
{
    QPointer<FileManagerController> self(this);
    // A copy taken now lets the dialog's submissions keep using the session after onClose has let
    // it go.
    std::shared_ptr<FileSession> files = m_session;
    if (!files)
        co_return;
    // Shared with the dialog's submissions, which may outlive this call when the dialog is closed
    // while a rename is still under way.
    const auto renamed = std::make_shared<bool>(false);
    const QString title = QStringLiteral("Rename ")
                          + (item.isDirectory ? QStringLiteral("Folder") : QStringLiteral("File"));
    auto asking
        = m_ports.fileDialogs.askName(title,
                                      QStringLiteral("New name"),
                                      item.name,
                                      QStringLiteral("Rename"),
                                      [self, files, item, renamed](QString typed) {
                                          return renameTo(self, files, item, typed, renamed);
                                      });
    co_await asking;
    // The toast comes once, after the dialog closes, and only if one of the submissions renamed
    // the entry.
    if (self && *renamed)
        toastSuccess(QStringLiteral("Renamed successfully"));
}

QCoro::Task<void> FileManagerController::viewFileDetails(FileItem item)
{
    // A broken link is labelled as such whatever its kind; a working link gets "Link to " before
    // its target's kind.
    QString type = item.isDirectory ? QStringLiteral("Directory") : QStringLiteral("File");
    if (item.isBrokenLink)
        type = QStringLiteral("Broken Link");
    else if (item.isSymlink)
        type = QStringLiteral("Link to ") + type;
    FileDialogs::DetailRows rows{
        {QStringLiteral("Type"), type},
        {QStringLiteral("Size"), item.sizeFormatted()},
        {QStringLiteral("Path"), item.path},
    };
    if (item.isSymlink)
        rows.emplaceBack(QStringLiteral("Target"), item.linkTarget);
    // Local time, to the minute.
    rows.emplaceBack(QStringLiteral("Modified"),
                     item.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    rows.emplaceBack(QStringLiteral("Permissions"), item.permissions);
    auto showing = m_ports.fileDialogs.showDetails(item.name, rows);
    co_await showing;
}

QCoro::Task<void> FileManagerController::editTextFile(FileItem item)
{
    // Folders, and links to them, are not opened.
    if (item.isDirectory)
        co_return;
    BusyScope busy(this, &FileManagerController::setLoading);
    try {
        const std::shared_ptr<FileSession> files = session();
        // Looked at before it is opened: opening a named pipe would already block.
        auto checking = files->stat(item.path);
        const std::optional<SftpAttributes> attributes = co_await checking;
        if (!busy.ownerAlive())
            co_return;
        if (!attributes)
            throw Failure(
                QStringLiteral("Cannot open %1: no such file or directory").arg(item.path));
        // Throws for anything but a regular file, or for one above 5 MiB, before any handle is
        // opened.
        requireEditable(item.name, *attributes);
        auto opening = files->open(item.path, SftpOpen::read);
        const SftpFile file = co_await opening;
        auto reading = files->readAll(file);
        const QByteArray bytes = co_await reading;
        auto closing = files->closeFile(file);
        co_await closing;
        if (!busy.ownerAlive())
            co_return;
        // Decoding settles both the encoding the save will use and whether the editor may save at
        // all.
        const EditorText original = EditorText::decode(bytes);
        auto editing
            = m_ports.fileDialogs.editText(item.name, original.text(), original.readOnlyReason());
        const std::optional<QString> edited = co_await editing;
        if (!busy.ownerAlive())
            co_return;
        // Nothing is written when the user leaves, when the file is read-only or when the text is
        // unchanged.
        if (edited && !original.readOnlyReason() && *edited != original.text()) {
            // Encoded before the file is opened for writing: a refused text leaves it untouched.
            auto saving = saveEdited(files, item.path, original.encode(*edited));
            co_await saving;
        }
    } catch (const std::exception &e) {
        if (busy.ownerAlive())
            toastFailure(QStringLiteral("open file"), e);
    }
}

// The new text goes to a temporary file beside the original, which it replaces only once it is
// completely written: a full disk or a dropped connection leaves the original as it was.
QCoro::Task<void> FileManagerController::saveEdited(std::shared_ptr<FileSession> files,
                                                    QString path,
                                                    QByteArray content)
{
    // saveEdited has no BusyScope of its own; the QPointer guards the toast and listing at its
    // end.
    QPointer<FileManagerController> self(this);
    // The temporary goes beside the file a link leads to and replaces that file, so a link stays a
    // link.
    auto resolving = files->resolveLinks(path);
    const QString target = co_await resolving;
    auto checking = files->stat(target);
    const std::optional<SftpAttributes> original = co_await checking;
    // Keeps all 07777 bits of the original, setuid and sticky included; 0644 when the original's
    // mode cannot be read.
    const quint32 permissions
        = original && original->mode ? *original->mode & 07777 : quint32(0644);
    const QString temporary = RemotePath::temporaryBeside(target);
    auto creating = files->openTemporary(temporary);
    const SftpFile file = co_await creating;
    // Holds the handle while it still needs closing. It is reset just before the close, so
    // discardTemporary never closes it twice.
    std::optional<SftpFile> open = file;
    std::exception_ptr failure;
    try {
        // Empty content skips the write and leaves an empty temporary file to take the original's
        // place.
        if (!content.isEmpty()) {
            auto writing = files->write(file, content, 0);
            co_await writing;
        }
        open.reset();
        auto closing = files->closeFile(file);
        co_await closing;
        auto permitting = files->setPermissions(temporary, permissions);
        co_await permitting;
        auto replacing = files->replace(temporary, target);
        co_await replacing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled after the catch, since co_await cannot appear inside a handler.
    if (failure) {
        auto discarding = discardTemporary(files, open, temporary);
        co_await discarding;
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    toastSuccess(QStringLiteral("File saved successfully"));
    auto listing = listDirectory(m_currentPath);
    co_await listing;
}

QCoro::Task<void> FileManagerController::downloadFile(FileItem item)
{
    QPointer<FileManagerController> self(this);
    // Only a plain name: a server's name must not choose the folder the file lands in.
    auto asking = m_ports.dialogs.saveFile(QStringLiteral("Save ") + item.name,
                                           FileItem::saveName(item.name));
    const std::optional<QString> target = co_await asking;
    if (!self || !target || target->isEmpty())
        co_return;
    // The first of overlapping downloads makes a new stop source; later ones share it, so
    // cancelDownload stops them all.
    if (m_downloads++ == 0)
        m_downloadStop.emplace();
    const std::stop_token stop = m_downloadStop->get_token();
    setDownloading(true);
    setDownloadProgress(0);
    // Written under a name of its own and put in place only when complete, so that a failed or
    // cancelled download never leaves a truncated file where the user expects the real one.
    const QString partial = LocalFiles::partialName(*target);
    try {
        auto downloading = session()->download(
            item.path,
            partial,
            [self](qint64 done, qint64 total) {
                // Reported as a share clamped to 1; a total of 0 reports nothing.
                if (self && total > 0)
                    self->setDownloadProgress(std::min(1.0, double(done) / double(total)));
            },
            stop);
        co_await downloading;
        auto replacing = LocalFiles::replace(partial, *target);
        co_await replacing;
        if (self) {
            setDownloadProgress(1);
            toastSuccess(QStringLiteral("File downloaded successfully"));
        }
    } catch (const std::exception &e) {
        // Any failure, including a failed final replace, removes the partial file.
        LocalFiles::discard(partial);
        if (self)
            toastFailure(QStringLiteral("download"), e);
    }
    // Only the last download still running clears the stop source and the flag; when the
    // controller is gone the counter is left alone.
    if (self && --m_downloads == 0) {
        m_downloadStop.reset();
        setDownloading(false);
    }
}

QCoro::Task<void> FileManagerController::uploadFile()
{
    QPointer<FileManagerController> self(this);
    auto asking = m_ports.dialogs.openFile(QStringLiteral("Upload File"));
    const std::optional<QString> chosen = co_await asking;
    if (!self || !chosen)
        co_return;
    // An empty path from the dialog means the chosen file could not be reached.
    if (chosen->isEmpty()) {
        if (!m_closed)
            m_ports.toaster.showError(QStringLiteral("Unable to access selected file"));
        co_return;
    }
    const QString name = QFileInfo(*chosen).fileName();
    const QString remotePath = RemotePath::join(m_currentPath, name);
    // A failed stat leaves this empty, so no replacement question is asked and the upload goes
    // ahead.
    std::optional<SftpAttributes> existing;
    try {
        auto checking = session()->stat(remotePath);
        existing = co_await checking;
    } catch (const std::exception &) {
        // Whatever keeps the server from answering also stops the upload, which reports it.
    }
    if (!self)
        co_return;
    // An existing folder of that name brings no question.
    if (existing && !existing->hasType(SftpAttributes::directoryType)) {
        auto confirming = m_ports.fileDialogs.confirmDestructive(
            QStringLiteral("Replace File"),
            QStringLiteral("\"%1\" already exists in this folder. Replace it?").arg(name),
            QStringLiteral("Replace"),
            QStringLiteral("Cancel"));
        const bool replace = co_await confirming;
        if (!self || !replace)
            co_return;
    }
    // Same scheme as downloads: one stop source shared by a run of overlapping uploads.
    if (m_uploads++ == 0)
        m_uploadStop.emplace();
    const std::stop_token stop = m_uploadStop->get_token();
    setUploading(true);
    setUploadProgress(0);
    try {
        // An empty file has no share to report; like every upload it shows one once it is done.
        auto uploading = session()->upload(
            *chosen,
            remotePath,
            [self](qint64 done, qint64 total) {
                if (self && total > 0)
                    self->setUploadProgress(std::min(1.0, double(done) / double(total)));
            },
            stop);
        co_await uploading;
        if (self) {
            setUploadProgress(1);
            // The new file is listed before the success toast appears.
            auto listing = listDirectory(m_currentPath);
            co_await listing;
        }
        if (self)
            toastSuccess(QStringLiteral("File uploaded successfully"));
    } catch (const std::exception &e) {
        if (self)
            toastFailure(QStringLiteral("upload"), e);
    }
    if (self && --m_uploads == 0) {
        m_uploadStop.reset();
        setUploading(false);
    }
}

QCoro::Task<void> FileManagerController::createFile(QString name)
{
    auto creating = create(name, false);
    co_await creating;
}

QCoro::Task<void> FileManagerController::createFolder(QString name)
{
    auto creating = create(name, true);
    co_await creating;
}

// An empty name is ignored; any other is joined to the current folder as given.
QCoro::Task<void> FileManagerController::create(QString name, bool folder)
{
    if (name.isEmpty())
        co_return;
    const QString path = RemotePath::join(m_currentPath, name);
    BusyScope busy(this, &FileManagerController::setLoading);
    try {
        const std::shared_ptr<FileSession> files = session();
        if (folder) {
            auto making = files->mkdir(path);
            co_await making;
        } else {
            // Without truncation an existing file of that name keeps its content.
            auto opening = files->open(path, SftpOpen::write | SftpOpen::create);
            const SftpFile file = co_await opening;
            auto closing = files->closeFile(file);
            co_await closing;
        }
        if (!busy.ownerAlive())
            co_return;
        auto listing = listDirectory(m_currentPath);
        co_await listing;
        if (busy.ownerAlive())
            toastSuccess(folder ? QStringLiteral("Folder created successfully")
                                : QStringLiteral("File created successfully"));
    } catch (const std::exception &e) {
        if (busy.ownerAlive())
            toastFailure(folder ? QStringLiteral("create folder") : QStringLiteral("create file"),
                         e);
    }
}

void FileManagerController::cancelUpload()
{
    // Only a transfer running now has a stop source; with none the request does nothing.
    if (m_uploadStop)
        m_uploadStop->request_stop();
}

void FileManagerController::cancelDownload()
{
    if (m_downloadStop)
        m_downloadStop->request_stop();
}

void FileManagerController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &FileManagerController::isLoadingChanged);
}

void FileManagerController::setConnected(bool connected)
{
    publish(this, m_isConnected, connected, &FileManagerController::isConnectedChanged);
}

void FileManagerController::setUploading(bool uploading)
{
    publish(this, m_isUploading, uploading, &FileManagerController::isUploadingChanged);
}

void FileManagerController::setUploadProgress(double progress)
{
    publish(this, m_uploadProgress, progress, &FileManagerController::uploadProgressChanged);
}

void FileManagerController::setDownloading(bool downloading)
{
    publish(this, m_isDownloading, downloading, &FileManagerController::isDownloadingChanged);
}

void FileManagerController::setDownloadProgress(double progress)
{
    publish(this, m_downloadProgress, progress, &FileManagerController::downloadProgressChanged);
}

} // namespace corvane::core
