#pragma once

#include "core/app/clock.h"
#include "core/app/lifecycle.h"
#include "core/files/file_item.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace corvane::core {

class Dialogs;
class FileDialogs;
class FileSession;
class Navigator;
class Toaster;

// Browses one server's file system over SFTP for one visit of the file manager and carries out
// its file operations. Every outcome reaches the user as a toast titled "Success" or "Error";
// no operation fails to its caller. Transfers stream with bounded memory and can be cancelled.
class FileManagerController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileManagerController)
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QList<corvane::core::FileItem> files READ files NOTIFY filesChanged)
    Q_PROPERTY(QStringList breadcrumbs READ breadcrumbs NOTIFY breadcrumbsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)

public:
    struct Ports
    {
        Navigator &navigator;
        Toaster &toaster;
        Dialogs &dialogs;
        FileDialogs &fileDialogs;
    };

    // Without a clock, listings are dated by the system's.
    FileManagerController(Ports ports,
                          QString serverId,
                          std::unique_ptr<FileSession> session,
                          std::shared_ptr<const Clock> clock = {},
                          QObject *parent = nullptr);
    ~FileManagerController() override;

    QString serverId() const { return m_serverId; }
    // What listings are dated by; ages shown beside them are told by the same.
    const std::shared_ptr<const Clock> &clock() const { return m_clock; }
    QString currentPath() const { return m_currentPath; }
    QList<FileItem> files() const { return m_files; }
    QStringList breadcrumbs() const { return m_breadcrumbs; }
    bool isLoading() const { return m_isLoading; }
    bool isConnected() const { return m_isConnected; }
    bool isUploading() const { return m_isUploading; }
    double uploadProgress() const { return m_uploadProgress; }
    bool isDownloading() const { return m_isDownloading; }
    double downloadProgress() const { return m_downloadProgress; }

    // Connects.
    void onReady() override;
    // Closes the SFTP session and the connection; running transfers are stopped.
    void onClose() override;

    QCoro::Task<void> connect();
    QCoro::Task<void> listDirectory(QString path);
    QCoro::Task<void> navigateUp();
    QCoro::Task<void> refresh();
    QCoro::Task<void> deleteFile(FileItem item);
    QCoro::Task<void> renameFile(FileItem item);
    QCoro::Task<void> viewFileDetails(FileItem item);
    // Only a regular file of up to 5 MiB is opened (a link is followed to decide). A save
    // replaces the file only once the new text is completely written, keeping its permission
    // bits; a failed one leaves it untouched.
    QCoro::Task<void> editTextFile(FileItem item);
    QCoro::Task<void> downloadFile(FileItem item);
    // Asks before replacing a file of the same name.
    QCoro::Task<void> uploadFile();
    QCoro::Task<void> createFile(QString name);
    QCoro::Task<void> createFolder(QString name);

    // Stops the running uploads or downloads; each ends with an error toast and leaves no
    // partly written file behind (neither the remote copy of an upload nor a local download).
    void cancelUpload();
    void cancelDownload();

Q_SIGNALS:
    void currentPathChanged();
    void filesChanged();
    void breadcrumbsChanged();
    void isLoadingChanged(bool isLoading);
    void isConnectedChanged(bool isConnected);
    void isUploadingChanged(bool isUploading);
    void uploadProgressChanged(double uploadProgress);
    void isDownloadingChanged(bool isDownloading);
    void downloadProgressChanged(double downloadProgress);

private:
    QCoro::Task<void> create(QString name, bool folder);
    QCoro::Task<void>
    saveEdited(std::shared_ptr<FileSession> session, QString path, QByteArray content);
    static QCoro::Task<void> deleteRecursively(std::shared_ptr<FileSession> session, QString path);
    // The first of the folder's parent and the folder itself that users other than its owner
    // may write in (group or others write bit); nothing when neither.
    static QCoro::Task<std::optional<QString>> sharedFolder(std::shared_ptr<FileSession> session,
                                                            QString path);
    static QCoro::Task<bool> renameTo(QPointer<FileManagerController> self,
                                      std::shared_ptr<FileSession> session,
                                      FileItem item,
                                      QString typed,
                                      std::shared_ptr<bool> renamed);

    std::shared_ptr<FileSession> session() const;
    // Outcome toasts; a page that has been left has nobody to tell.
    void toastSuccess(const QString &message);
    void toastFailure(const QString &action, const std::exception &failure);
    void setLoading(bool loading);
    void setConnected(bool connected);
    void setUploading(bool uploading);
    void setUploadProgress(double progress);
    void setDownloading(bool downloading);
    void setDownloadProgress(double progress);

    Ports m_ports;
    std::shared_ptr<FileSession> m_session;
    std::shared_ptr<const Clock> m_clock;
    QString m_serverId;
    QString m_currentPath = QStringLiteral("/");
    QList<FileItem> m_files;
    QStringList m_breadcrumbs{QStringLiteral("/")};
    bool m_isLoading = false;
    bool m_isConnected = false;
    bool m_isUploading = false;
    double m_uploadProgress = 0;
    bool m_isDownloading = false;
    double m_downloadProgress = 0;
    bool m_closed = false;
    int m_uploads = 0;
    int m_downloads = 0;
    std::optional<std::stop_source> m_uploadStop;
    std::optional<std::stop_source> m_downloadStop;
};

} // namespace corvane::core
