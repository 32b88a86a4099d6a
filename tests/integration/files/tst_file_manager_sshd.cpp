// The file manager against the real test sshd: browsing, creating, renaming, deleting whole
// trees on the server's side, editing UTF-8 and Latin-1 files, streamed transfers that
// round-trip byte for byte, and uploads that fail or are cancelled without leaving half a file
// behind. Nothing the user did not choose to replace is ever lost: saves and uploads replace a
// file only once the new content is complete, keep permission bits, follow links instead of
// replacing them, and deleting a link or a folder never reaches what a link points at.
#include "core/files/file_manager_controller.h"
#include "core/files/sftp_file_session.h"
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "recording_file_session.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

using namespace corvane::core;

namespace corvane::test {

namespace {

// Fills the buffer from a generator with a fixed seed, so every call with the same size gives the
// same bytes and a shorter result is a prefix of a longer one; a size of 0 gives an empty array
// without entering the loop.
QByteArray randomBytes(qint64 size)
{
    // Uninitialized skips zero-filling, since the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed makes a failing transfer reproduce with the same content on the next run.
    QRandomGenerator generator(20240315);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Returns the SHA-256 digest of a local file, or an empty array when the file cannot be opened or
// read to the end; callers compare two digests for a byte-for-byte check.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace

// Each test function gets its own controller and SSH session, built in init and torn down in
// cleanup, while the local store, vault, server record and scripted ports live for the whole run;
// all server-side work happens in one folder under /tmp named per run.
class TestFileManagerSshd final : public QObject
{
    Q_OBJECT

private:
    // Loaded once in initTestCase; dereferenced by every test.
    std::optional<TestServers> m_servers;
    // Holds the local files under local/, the preference store, the Documents folder and the
    // private SSH settings.
    QTemporaryDir m_dir;
    // Its fileAnswers pick the local file to upload and the local target of a download.
    ScriptedDialogs m_dialogs;
    // Scripted replace confirmations, rename answers and editor; reset in init, and asked records
    // every prompt shown.
    ScriptedFileDialogs m_fileDialogs;
    RecordingNavigator m_navigator;
    // Records every toast; last() is what most tests check.
    RecordingToaster m_toaster;
    MemorySecureStore m_secureStore;
    // Holds the server's password under "password_" plus the server id.
    std::unique_ptr<EncryptionService> m_vault;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<FileManagerController> m_controller;
    // Points into the chain the controller owns, so it is valid only while m_controller is alive.
    RecordingFileSession *m_session = nullptr;
    // The inner SFTP session inside the recording wrapper; its SSH service also runs the test's
    // shell commands.
    SftpFileSession *m_sftp = nullptr;
    QString m_serverId;
    QString m_base; // this run's own folder on the server, under /tmp

    // Valid only between init and cleanup.
    FileManagerController &controller() { return *m_controller; }
    // Each request the session makes appears here as one line, such as "stat <path>", "upload
    // <path>" or "listdir <path>".
    QStringList &requests() { return m_session->log; }
    // The absolute path of the run's folder, for example /tmp/corvane-files-0000002a.
    QString folder() const { return QStringLiteral("/tmp/") + m_base; }

    // Runs a command in this run's folder on the server, as the test account.
    QString shell(const QString &command)
    {
        // The folder name is quoted, and run() blocks until the command finishes and returns its
        // output, trailing newline included; it needs a live connection, so it works only between
        // init and cleanup.
        return run(m_sftp->sshService().executeCommand(
            QStringLiteral("cd '%1' && %2").arg(folder(), command)));
    }

    // Permission bits in octal without a leading zero, e.g. "600" or "1777"; trimmed drops the
    // newline stat prints.
    QString modeOf(const QString &name)
    {
        return shell(QStringLiteral("stat -c %a '%1'").arg(name)).trimmed();
    }

    // What the folder holds besides what the test made: temporary files left behind.
    QString leftovers()
    {
        // The "|| true" keeps a grep that finds nothing from ending the command with a failure
        // status, so a clean folder yields an empty string.
        return shell(QStringLiteral("ls -A | grep '\\.part$' || true")).trimmed();
    }

    // The process umask can only be read by setting it, so it is set to 0 and put straight back.
    static mode_t currentUmask()
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }
    // Paths under local/ in the temporary directory, which initTestCase creates.
    QString local(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("local/") + name);
    }

    // Truncates any earlier file of that name; the QFile closes when it goes out of scope, so the
    // bytes are on disk before the returned path is used.
    QString writeLocal(const QString &name, const QByteArray &content)
    {
        QFile file(local(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return file.fileName();
    }

    // Searches only the current listing; an absent name gives a default FileItem whose name is
    // empty, which the tests use as "not listed".
    FileItem item(const QString &name)
    {
        for (const FileItem &entry : controller().files()) {
            if (entry.name == name)
                return entry;
        }
        return {};
    }

    // The remote file's bytes, fetched through the controller's own download.
    QByteArray remoteContent(const QString &name)
    {
        // Removing the old copy first keeps an earlier fetch from passing for this one.
        const QString target = local(QStringLiteral("fetched-") + name);
        QFile::remove(target);
        // The download asks for a save location, and this scripted answer supplies the target.
        m_dialogs.fileAnswers = {target};
        // 240000 ms leaves room for the 24 MiB files.
        awaitTask(controller().downloadFile(item(name)), 240000);
        return readFile(target);
    }

    // Replaces a file of that name without asking twice.
    void upload(const QString &name, const QByteArray &content)
    {
        // If the name already exists the controller asks before replacing, and the scripted true
        // answers it; for a new name the answer is never used.
        m_dialogs.fileAnswers = {writeLocal(name, content)};
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().uploadFile(), 240000);
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File uploaded successfully"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // An exception here ends the run before any test touches the server.
        m_servers = TestServers::load();
        QDir().mkpath(m_dir.filePath(QStringLiteral("local")));
        m_vault
            = std::make_unique<EncryptionService>(m_secureStore, QStringLiteral("scrambler key"));
        // run() blocks until the store has opened.
        m_preferences = run(PreferenceStore::open(m_dir.filePath(QStringLiteral("store.json"))));
        m_storage = std::make_unique<StorageService>(*m_preferences,
                                                     m_dir.filePath(QStringLiteral("Documents")));
        // The record is built from the test server's host, port and user.
        ServerModel server = ServerModel::create(QStringLiteral("test"),
                                                 m_servers->sshHost(),
                                                 m_servers->sshPort(),
                                                 m_servers->sshUser());
        // The record carries a placeholder here, while the real password goes into the vault
        // below.
        server.password = QStringLiteral("stored in the vault");
        run(m_storage->saveServer(server));
        run(m_vault->storeCredentials(QStringLiteral("password_") + server.id,
                                      m_servers->sshPassword()));
        m_serverId = server.id;
        // Eight zero-padded hex digits from the system generator, e.g. 0x2a gives
        // corvane-files-0000002a, so parallel or repeated runs do not share a folder.
        m_base = QStringLiteral("corvane-files-%1")
                     .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    }

    // A fresh chain per test: SSHService, then SftpFileSession, then RecordingFileSession, then
    // the controller that owns them all; the raw pointers are taken before each move hands
    // ownership on.
    void init()
    {
        auto ssh = std::make_unique<SSHService>(
            m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        auto sftp = std::make_unique<SftpFileSession>(std::move(ssh), *m_storage, *m_vault);
        m_sftp = sftp.get();
        auto recording = std::make_unique<RecordingFileSession>(std::move(sftp));
        m_session = recording.get();
        // Places the navigator on the file manager's route for this server, as if the user had
        // opened the page.
        m_navigator.stack = {{QStringLiteral("/file-manager/:serverId"), m_serverId}};
        m_controller = std::make_unique<FileManagerController>(
            FileManagerController::Ports{m_navigator, m_toaster, m_dialogs, m_fileDialogs},
            m_serverId,
            std::move(recording));
        controller().onInit();
        // A failed connect leaves its reason in the last toast, which QVERIFY2 prints.
        awaitTask(controller().connect());
        QVERIFY2(controller().isConnected(), qPrintable(m_toaster.last()));
        // The connect lists the root, so /tmp must appear there as a folder.
        if (!item(QStringLiteral("tmp")).isDirectory)
            QFAIL("no /tmp on the server");
        awaitTask(controller().listDirectory(QStringLiteral("/tmp")));
        // Only the first test creates the folder; creating it again would fail, as
        // createsFilesAndFolders shows.
        if (item(m_base).name.isEmpty())
            awaitTask(controller().createFolder(m_base));
        awaitTask(controller().listDirectory(QStringLiteral("/tmp/") + m_base));
        QCOMPARE(controller().currentPath(), QStringLiteral("/tmp/") + m_base);
        // Clearing the log, the toasts and the scripted file dialogs lets each test see only its
        // own requests and answers.
        requests().clear();
        m_toaster.toasts.clear();
        m_fileDialogs = {};
    }

    void cleanup()
    {
        // The session's close is awaited through its log entry before the controller, and the
        // session with it, is destroyed; m_session dangles after the reset.
        controller().onClose();
        QTRY_VERIFY(m_session->log.contains(QStringLiteral("close")));
        m_controller.reset();
    }

    void cleanupTestCase()
    {
        // Reuses init for a connected controller already inside the run's folder.
        init();
        // Folders a test locked must open again for the delete to reach inside.
        shell(QStringLiteral("chmod -R u+w ."));
        // The folder can only be deleted as an item of its parent's listing.
        awaitTask(controller().listDirectory(QStringLiteral("/tmp")));
        m_fileDialogs.confirmAnswers = {true};
        // A single confirmation covers the whole tree.
        awaitTask(controller().deleteFile(item(m_base)));
        QVERIFY(item(m_base).name.isEmpty());
        cleanup();
    }

    void browsesTheRoot()
    {
        awaitTask(controller().listDirectory(QStringLiteral("/")));
        QCOMPARE(controller().breadcrumbs(), QStringList{QStringLiteral("/")});
        const FileItem etc = item(QStringLiteral("etc"));
        QVERIFY(etc.isDirectory);
        QCOMPARE(etc.path, QStringLiteral("/etc"));
        // Permissions come as octal text; /tmp's sticky bit makes it "1777".
        QCOMPARE(etc.permissions, QStringLiteral("755"));
        QCOMPARE(item(QStringLiteral("tmp")).permissions, QStringLiteral("1777"));
        // Folders come first.
        bool seenFile = false;
        for (const FileItem &entry : controller().files()) {
            // Once any file has been seen, a folder after it fails the check with its name.
            QVERIFY2(!(seenFile && entry.isDirectory), qPrintable(entry.name));
            seenFile = seenFile || !entry.isDirectory;
        }

        awaitTask(controller().listDirectory(QStringLiteral("/etc")));
        QCOMPARE(item(QStringLiteral("hostname")).path, QStringLiteral("/etc/hostname"));
        // Breadcrumbs are the cumulative paths from the root down.
        QCOMPARE(controller().breadcrumbs(),
                 (QStringList{QStringLiteral("/"), QStringLiteral("/etc")}));
        awaitTask(controller().navigateUp());
        QCOMPARE(controller().currentPath(), QStringLiteral("/"));
        QVERIFY(m_toaster.toasts.isEmpty());
    }

    void createsFilesAndFolders()
    {
        // The file exists before createFile runs, so the create must report success yet leave its
        // content alone.
        upload(QStringLiteral("kept.txt"), "keep me\n");
        awaitTask(controller().createFile(QStringLiteral("kept.txt")));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File created successfully"));
        QCOMPARE(remoteContent(QStringLiteral("kept.txt")), QByteArray("keep me\n"));

        awaitTask(controller().createFile(QStringLiteral("fresh.txt")));
        // A new file starts empty.
        QCOMPARE(item(QStringLiteral("fresh.txt")).size, qint64(0));
        awaitTask(controller().createFolder(QStringLiteral("folder")));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Folder created successfully"));
        QVERIFY(item(QStringLiteral("folder")).isDirectory);
        // A second folder of the same name fails with an error toast and the page stays where it
        // was.
        awaitTask(controller().createFolder(QStringLiteral("folder")));
        QVERIFY(m_toaster.last().startsWith(
            QStringLiteral("Error|Failed to create folder: Exception: ")));
        QCOMPARE(controller().currentPath(), QStringLiteral("/tmp/") + m_base);
    }

    void renames()
    {
        awaitTask(controller().createFile(QStringLiteral("before.txt")));
        requests().clear();
        // Answering with the current name, and then with only spaces, must send no request at all.
        m_fileDialogs.names = {QStringLiteral("before.txt")};
        awaitTask(controller().renameFile(item(QStringLiteral("before.txt"))));
        m_fileDialogs.names = {QStringLiteral("   ")};
        awaitTask(controller().renameFile(item(QStringLiteral("before.txt"))));
        QVERIFY(requests().isEmpty());

        // Surrounding spaces are trimmed, so the file ends up as after.txt.
        m_fileDialogs.names = {QStringLiteral(" after.txt ")};
        awaitTask(controller().renameFile(item(QStringLiteral("before.txt"))));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Renamed successfully"));
        QVERIFY(item(QStringLiteral("before.txt")).name.isEmpty());
        QVERIFY(!item(QStringLiteral("after.txt")).name.isEmpty());
    }

    // The server removes the tree with one command of its own.
    void deletesFolderTrees()
    {
        // Builds x/y/z.txt, then climbs back to the run's folder.
        awaitTask(controller().createFolder(QStringLiteral("x")));
        awaitTask(controller().listDirectory(controller().currentPath() + QStringLiteral("/x")));
        awaitTask(controller().createFolder(QStringLiteral("y")));
        awaitTask(controller().listDirectory(controller().currentPath() + QStringLiteral("/y")));
        awaitTask(controller().createFile(QStringLiteral("z.txt")));
        awaitTask(controller().navigateUp());
        awaitTask(controller().navigateUp());
        requests().clear();
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(item(QStringLiteral("x"))));
        const QString x = QStringLiteral("/tmp/%1/x").arg(m_base);
        // Exactly one removeTree and one fresh listing: the controller does not walk the tree
        // itself.
        QCOMPARE(requests(),
                 (QStringList{QStringLiteral("removeTree ") + x,
                              QStringLiteral("listdir /tmp/") + m_base}));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        QVERIFY(item(QStringLiteral("x")).name.isEmpty());
    }

    void editsAndSaves_data()
    {
        // Bytes on the server, text the editor is opened with, text the editor returns, and bytes
        // expected on the server after the save.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("saved");
        // The literal is split after \x9F because a hex escape would otherwise swallow the
        // following 'e' as another hex digit.
        QTest::newRow("UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                             "e \xE2\x82\xAC 100\nzweite Zeile\n")
                               << QStringLiteral("Grüße € 100\nzweite Zeile\n")
                               << QStringLiteral("Grüße € 200 ✓\n")
                               << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                             "e \xE2\x82\xAC 200 \xE2\x9C\x93\n");
        // Bytes that are not valid UTF-8 are shown as Latin-1 and saved back in Latin-1; the
        // edited text is shorter, so the old tail must not survive the save.
        QTest::newRow("Latin-1") << QByteArray("caf\xE9\nna\xEFve\nlong tail to be cut\n")
                                 << QStringLiteral("café\nnaïve\nlong tail to be cut\n")
                                 << QStringLiteral("café crème\n")
                                 << QByteArray("caf\xE9 cr\xE8me\n");
    }

    void editsAndSaves()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(QByteArray, saved);
        upload(QStringLiteral("edit.txt"), stored);
        // Captures the row's edited text by reference; the scripted dialogs record the text the
        // editor was opened with.
        m_fileDialogs.editor = [&](const QString &) { return std::optional<QString>(edited); };
        awaitTask(controller().editTextFile(item(QStringLiteral("edit.txt"))));
        QCOMPARE(m_fileDialogs.editorOpenedWith, shown);
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        QCOMPARE(remoteContent(QStringLiteral("edit.txt")), saved);

        // Saved again unchanged: nothing is written.
        requests().clear();
        // Returns the text it was given, i.e. the user saves without changes.
        m_fileDialogs.editor = [&](const QString &text) { return std::optional<QString>(text); };
        awaitTask(controller().editTextFile(item(QStringLiteral("edit.txt"))));
        QCOMPARE(requests().filter(QStringLiteral("write")), QStringList());
        // The total request count pins the read path, so any extra request shows up.
        QCOMPARE(requests().size(), 4);
    }

    void transfersSmallFiles_data()
    {
        QTest::addColumn<qint64>("size");
        // Whole pieces, then a short last one.
        QTest::newRow("a little over twice the piece size") << qint64(2 * 32768 + 1000);
        // Zero bytes must still produce an empty file.
        QTest::newRow("empty") << qint64(0);
    }

    void transfersSmallFiles()
    {
        QFETCH(qint64, size);
        const QByteArray content = randomBytes(size);
        // A longer file of 98304 bytes is put there first, so the real upload replaces it and must
        // shrink it to the new size.
        upload(QStringLiteral("small.bin"), QByteArray(3 * 32768, 'o'));
        requests().clear();
        QList<double> steps;
        // Connected after the first upload, so only the second one's progress is collected; the
        // controller as context ends the connection with it.
        QObject::connect(m_controller.get(),
                         &FileManagerController::uploadProgressChanged,
                         m_controller.get(),
                         [&] { steps << controller().uploadProgress(); });
        upload(QStringLiteral("small.bin"), content);
        // The whole file goes in one request; its pieces never come back to this thread.
        const QString folder = this->folder();
        QCOMPARE(requests(),
                 (QStringList{QStringLiteral("stat %1/small.bin").arg(folder),
                              QStringLiteral("upload %1/small.bin").arg(folder),
                              QStringLiteral("listdir ") + folder}));
        // Progress starts at 0, ends at 1 and never goes back.
        QCOMPARE(steps.first(), 0.0);
        QCOMPARE(steps.last(), 1.0);
        QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
        QCOMPARE(item(QStringLiteral("small.bin")).size, size);
        // remoteContent uses the controller's download, which is why the last toast is the
        // download's.
        QCOMPARE(remoteContent(QStringLiteral("small.bin")), content);
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File downloaded successfully"));
    }

    // Whatever stops an upload, the user is told why, the upload never shows as complete, and
    // the server keeps no partly written file, nor loses what the upload never got to replace.
    void failedUploadLeavesNoPartialFile_data()
    {
        QTest::addColumn<QString>("name");
        // The server-side name is empty for none, "file" for an existing file or "folder" for a
        // folder.
        QTest::addColumn<QString>("existing"); // what the server holds under the name first
        QTest::addColumn<qint64>("localSize"); // -1: no local file
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("toast");
        // 24 MiB gives enough progress steps for the cancel to land mid-transfer.
        QTest::newRow("cancelled midway")
            << QStringLiteral("cancelled.bin") << QString() << qint64(24 * 1024 * 1024) << true
            << QStringLiteral("Error|Failed to upload: Exception: Transfer cancelled");
        QTest::newRow("cancelled midway over an existing file")
            << QStringLiteral("replaced.bin") << QStringLiteral("file") << qint64(24 * 1024 * 1024)
            << true << QStringLiteral("Error|Failed to upload: Exception: Transfer cancelled");
        // The toast must also carry the source path, checked in the test.
        QTest::newRow("local file cannot be read")
            << QStringLiteral("unreadable.bin") << QStringLiteral("file") << qint64(-1) << false
            << QStringLiteral("Error|Failed to upload: Exception: Cannot read ");
        // The server holds a folder under the name, so the upload cannot open it as its target.
        QTest::newRow("a folder of that name")
            << QStringLiteral("folder.bin") << QStringLiteral("folder") << qint64(1000) << false
            << QStringLiteral("Error|Failed to upload: Exception: Cannot open ");
    }

    void failedUploadLeavesNoPartialFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, existing);
        QFETCH(qint64, localSize);
        QFETCH(bool, cancel);
        QFETCH(QString, toast);
        if (existing == QLatin1String("file"))
            upload(name, "the server's own copy");
        else if (existing == QLatin1String("folder"))
            awaitTask(controller().createFolder(name));
        // The absent/ subfolder is never created, so the source cannot be read.
        const QString source = localSize < 0 ? local(QStringLiteral("absent/") + name)
                                             : writeLocal(name, randomBytes(localSize));
        m_dialogs.fileAnswers = {source};
        m_fileDialogs.confirmAnswers = {true};
        // Cleared after the setup uploads so that exactly one toast, the failure's, remains.
        m_toaster.toasts.clear();
        double highest = 0;
        QObject::connect(m_controller.get(),
                         &FileManagerController::uploadProgressChanged,
                         m_controller.get(),
                         [&] {
                             // Tracks the highest progress seen; it must stay below 1, i.e. the
                             // upload never shows as complete.
                             highest = std::max(highest, controller().uploadProgress());
                             // Cancels at the first progress above zero; rows without cancel only
                             // record.
                             if (cancel && controller().uploadProgress() > 0)
                                 controller().cancelUpload();
                         });
        awaitTask(controller().uploadFile(), 240000);
        QVERIFY2(m_toaster.last().startsWith(toast), qPrintable(m_toaster.last()));
        QCOMPARE(m_toaster.toasts.size(), 1);
        QVERIFY(!controller().isUploading());
        QVERIFY(highest < 1);
        if (localSize < 0)
            QVERIFY2(m_toaster.last().contains(source), qPrintable(m_toaster.last()));

        // Refreshes so the listing reflects what the server now holds.
        awaitTask(controller().refresh());
        if (existing.isEmpty())
            QVERIFY(item(name).name.isEmpty());
        else if (existing == QLatin1String("folder"))
            QVERIFY(item(name).isDirectory);
        else
            QCOMPARE(remoteContent(name), QByteArray("the server's own copy"));
        // No file ending in .part may remain in the folder.
        QCOMPARE(leftovers(), QString());
    }

    void largeFileRoundTripsByteForByte()
    {
        // 48 MiB plus 12345 bytes: 50344993 bytes, leaving a short last piece after the full ones.
        const qint64 size = 48 * 1024 * 1024 + 12345;
        const QString source = writeLocal(QStringLiteral("large.bin"), randomBytes(size));
        // A new name, so no replace prompt is shown and no confirmation is scripted.
        m_dialogs.fileAnswers = {source};
        QList<double> uploadSteps;
        QObject::connect(m_controller.get(),
                         &FileManagerController::uploadProgressChanged,
                         m_controller.get(),
                         [&] { uploadSteps << controller().uploadProgress(); });
        awaitTask(controller().uploadFile(), 240000);
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File uploaded successfully"));
        QCOMPARE(item(QStringLiteral("large.bin")).size, size);
        QVERIFY(std::is_sorted(uploadSteps.cbegin(), uploadSteps.cend()));
        // Progress is live: it rises in steps before reaching one.
        QVERIFY(uploadSteps.size() > 3);
        QCOMPARE(uploadSteps.last(), 1.0);

        const QString target = local(QStringLiteral("large-back.bin"));
        m_dialogs.fileAnswers = {target};
        QList<double> downloadSteps;
        QObject::connect(m_controller.get(),
                         &FileManagerController::downloadProgressChanged,
                         m_controller.get(),
                         [&] { downloadSteps << controller().downloadProgress(); });
        awaitTask(controller().downloadFile(item(QStringLiteral("large.bin"))), 240000);
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File downloaded successfully"));
        QVERIFY(std::is_sorted(downloadSteps.cbegin(), downloadSteps.cend()));
        // Progress is live: it rises in steps before reaching one.
        QVERIFY(downloadSteps.size() > 3);
        QCOMPARE(downloadSteps.last(), 1.0);
        // Digest equality proves a byte-for-byte round trip.
        QCOMPARE(sha256Of(target), sha256Of(source));
        // The download leaves no temporary .part file beside its target.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("local")))
                     .entryList({QStringLiteral("*.part")}, QDir::Files),
                 QStringList());
    }

    void failedOrCancelledDownloadKeepsTheTarget()
    {
        upload(QStringLiteral("medium.bin"), randomBytes(24 * 1024 * 1024));
        // An existing local file the download targets; it must come through both failures
        // unchanged.
        const QString target = writeLocal(QStringLiteral("precious.bin"), "the user's own file");

        m_dialogs.fileAnswers = {target};
        QObject::connect(m_controller.get(),
                         &FileManagerController::downloadProgressChanged,
                         m_controller.get(),
                         [&] {
                             // Cancels at the first progress above zero.
                             if (controller().downloadProgress() > 0)
                                 controller().cancelDownload();
                         });
        awaitTask(controller().downloadFile(item(QStringLiteral("medium.bin"))), 240000);
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to download: Exception: Transfer cancelled"));
        QCOMPARE(readFile(target), QByteArray("the user's own file"));

        // Appending ".gone" keeps the item's other fields but points at a path the server lacks.
        FileItem missing = item(QStringLiteral("medium.bin"));
        missing.path += QStringLiteral(".gone");
        m_dialogs.fileAnswers = {target};
        awaitTask(controller().downloadFile(missing));
        QVERIFY(m_toaster.last().startsWith(
            QStringLiteral("Error|Failed to download: Exception: Cannot open ")));
        QCOMPARE(readFile(target), QByteArray("the user's own file"));
        // QTRY_COMPARE polls, so a temporary file removed after the task resolved still passes.
        QTRY_COMPARE(QDir(m_dir.filePath(QStringLiteral("local")))
                         .entryList({QStringLiteral("*.part")}, QDir::Files),
                     QStringList());
    }

    void uploadAsksAndKeepsPermissionBits()
    {
        // A new file takes the local file's bits, however tight.
        const QString env = writeLocal(QStringLiteral(".env"), "SECRET=1\n");
        // Owner read and write only, i.e. 600.
        QVERIFY(QFile::setPermissions(env, QFile::ReadOwner | QFile::WriteOwner));
        m_dialogs.fileAnswers = {env};
        awaitTask(controller().uploadFile());
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File uploaded successfully"));
        // A new name raises no replace prompt.
        QVERIFY(m_fileDialogs.asked.isEmpty());
        QCOMPARE(modeOf(QStringLiteral(".env")), QStringLiteral("600"));

        // A replaced file keeps its own, and is replaced only when the user says so.
        shell(QStringLiteral("printf old > conf && chmod 640 conf"));
        // The file was made behind the controller's back, so the listing must be refreshed to
        // include it.
        awaitTask(controller().refresh());
        const QString conf = writeLocal(QStringLiteral("conf"), "new");
        QVERIFY(
            QFile::setPermissions(conf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        m_dialogs.fileAnswers = {conf};
        // Declining the replace must leave the server's content as it was.
        m_fileDialogs.confirmAnswers = {false};
        awaitTask(controller().uploadFile());
        // Each prompt is recorded as title|text|confirm label|cancel label.
        QCOMPARE(m_fileDialogs.asked,
                 QStringList{QStringLiteral("Replace File|\"conf\" already exists in this "
                                            "folder. Replace it?|Replace|Cancel")});
        QCOMPARE(shell(QStringLiteral("cat conf")), QStringLiteral("old"));

        m_dialogs.fileAnswers = {conf};
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().uploadFile());
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File uploaded successfully"));
        QCOMPARE(shell(QStringLiteral("cat conf")), QStringLiteral("new"));
        QCOMPARE(modeOf(QStringLiteral("conf")), QStringLiteral("640"));
        QCOMPARE(leftovers(), QString());
    }

    void downloadTakesTheRemoteBits_data()
    {
        QTest::addColumn<QString>("mode");
        // The existing local file is made 600 first.
        QTest::addColumn<bool>("replacing"); // a local file of that name is there first
        QTest::newRow("private") << QStringLiteral("600") << false;
        QTest::newRow("group readable") << QStringLiteral("640") << false;
        QTest::newRow("executable") << QStringLiteral("755") << false;
        QTest::newRow("replacing a private local file") << QStringLiteral("644") << true;
    }

    void downloadTakesTheRemoteBits()
    {
        QFETCH(QString, mode);
        QFETCH(bool, replacing);
        shell(QStringLiteral("printf data > mode.bin && chmod %1 mode.bin").arg(mode));
        awaitTask(controller().refresh());
        const QString target = local(QStringLiteral("mode-") + mode);
        // Removed so that only the replacing row starts with a local file.
        QFile::remove(target);
        if (replacing) {
            writeLocal(QStringLiteral("mode-") + mode, "old");
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        }
        m_dialogs.fileAnswers = {target};
        awaitTask(controller().downloadFile(item(QStringLiteral("mode.bin"))));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File downloaded successfully"));
        QCOMPARE(readFile(target), QByteArray("data"));
        struct stat landed = {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &landed), 0);
        // The local file takes the remote bits minus the umask: with a umask of 022, 755 stays 755
        // and 640 stays 640; the replacing row shows the old local 600 does not carry over.
        QCOMPARE(QString::number(landed.st_mode & 0777, 8),
                 QString::number(mode.toUInt(nullptr, 8) & ~currentUmask(), 8));
    }

    // Leaving the page stops the upload; the file it was to replace is still the server's own.
    void leavingMidUploadKeepsTheServersFile()
    {
        // The server holds this content before the interrupted upload starts.
        upload(QStringLiteral("left.bin"), "the server's own copy");
        m_dialogs.fileAnswers
            = {writeLocal(QStringLiteral("left.bin"), randomBytes(24 * 1024 * 1024))};
        m_fileDialogs.confirmAnswers = {true};
        QObject::connect(m_controller.get(),
                         &FileManagerController::uploadProgressChanged,
                         m_controller.get(),
                         [&] {
                             // Leaves the page at the first progress above zero.
                             if (controller().uploadProgress() > 0)
                                 controller().onClose();
                         });
        awaitTask(controller().uploadFile(), 240000);
        QVERIFY(!controller().isUploading());

        // A new visit of the page finds the old file and nothing else.
        cleanup();
        // A fresh controller and connection, as a new visit of the page.
        init();
        QCOMPARE(shell(QStringLiteral("cat left.bin")), QStringLiteral("the server's own copy"));
        QCOMPARE(leftovers(), QString());
    }

    // Writing through a link changes the file it leads to; the link stays a link.
    void uploadAndSaveFollowLinks()
    {
        // real/target.txt gets 604, and via.txt is a relative link to it.
        shell(QStringLiteral("mkdir real && printf old > real/target.txt && chmod 604 "
                             "real/target.txt && ln -s real/target.txt via.txt"));
        awaitTask(controller().refresh());
        upload(QStringLiteral("via.txt"), "uploaded\n");
        // readlink prints the link text with a newline; it must still be the same link.
        QCOMPARE(shell(QStringLiteral("readlink via.txt")), QStringLiteral("real/target.txt\n"));
        QCOMPARE(shell(QStringLiteral("cat real/target.txt")), QStringLiteral("uploaded\n"));
        QCOMPARE(modeOf(QStringLiteral("real/target.txt")), QStringLiteral("604"));

        m_fileDialogs.editor
            = [](const QString &) { return std::optional<QString>(QStringLiteral("edited\n")); };
        awaitTask(controller().editTextFile(item(QStringLiteral("via.txt"))));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        QCOMPARE(shell(QStringLiteral("readlink via.txt")), QStringLiteral("real/target.txt\n"));
        QCOMPARE(shell(QStringLiteral("cat real/target.txt")), QStringLiteral("edited\n"));
        QCOMPARE(modeOf(QStringLiteral("real/target.txt")), QStringLiteral("604"));
        // Only the target remains in real/: the save left no temporary file beside it.
        QCOMPARE(shell(QStringLiteral("ls -A real")), QStringLiteral("target.txt\n"));
        QCOMPARE(leftovers(), QString());
    }

    void saveKeepsAPrivateFilePrivate()
    {
        // The doubled backslash reaches the shell as \n, which printf turns into a newline.
        shell(QStringLiteral("printf 'TOKEN=a\\n' > secret.env && chmod 600 secret.env"));
        awaitTask(controller().refresh());
        m_fileDialogs.editor
            = [](const QString &) { return std::optional<QString>(QStringLiteral("TOKEN=b\n")); };
        awaitTask(controller().editTextFile(item(QStringLiteral("secret.env"))));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        QCOMPARE(shell(QStringLiteral("cat secret.env")), QStringLiteral("TOKEN=b\n"));
        // The save kept 600 and did not fall back to a default mode.
        QCOMPARE(modeOf(QStringLiteral("secret.env")), QStringLiteral("600"));
    }

    // The file may be written but its folder not: there is no room for the temporary file, so
    // the save fails, says where, and the file keeps its content.
    void saveInALockedFolderKeepsTheFile()
    {
        // The folder is 555, so no one can add a file to it, while notes.txt is 666 and could be
        // written in place.
        shell(QStringLiteral("mkdir locked && printf 'keep me\\n' > locked/notes.txt && chmod 666 "
                             "locked/notes.txt && chmod 555 locked"));
        awaitTask(controller().listDirectory(folder() + QStringLiteral("/locked")));
        m_fileDialogs.editor
            = [](const QString &) { return std::optional<QString>(QStringLiteral("changed\n")); };
        awaitTask(controller().editTextFile(item(QStringLiteral("notes.txt"))));
        // The error names the folder where the temporary file could not be made.
        const QString expected = QStringLiteral("Error|Failed to open file: Exception: Cannot "
                                                "create a temporary file in %1/locked: permission "
                                                "denied")
                                     .arg(folder());
        QCOMPARE(m_toaster.last(), expected);
        QCOMPARE(shell(QStringLiteral("cat locked/notes.txt")), QStringLiteral("keep me\n"));
        QCOMPARE(shell(QStringLiteral("ls -A locked")), QStringLiteral("notes.txt\n"));
        // Opens the folder again so cleanupTestCase can delete it; if a check above fails first,
        // cleanupTestCase's chmod -R does this.
        shell(QStringLiteral("chmod 755 locked"));
    }

    void editRefusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe")
            << QStringLiteral("mkfifo pipe") << QStringLiteral("pipe")
            << QStringLiteral("\"pipe\" is a named pipe; only regular files can be edited");
        QTest::newRow("link to a device")
            << QStringLiteral("ln -s /dev/zero zero") << QStringLiteral("zero")
            << QStringLiteral("\"zero\" is a device; only regular files can be edited");
        // 5242881 is one byte over 5 MiB (5242880), the smallest size the limit refuses.
        QTest::newRow("larger than 5 MiB")
            << QStringLiteral("truncate -s 5242881 big.log") << QStringLiteral("big.log")
            << QStringLiteral("The file is larger than 5 MiB; download it instead");
    }

    void editRefusesWhatIsNotARegularFile()
    {
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        shell(setup);
        awaitTask(controller().refresh());
        const FileItem entry = item(name);
        // Only big.log is a regular file; the pipe and the link to a device are not.
        QCOMPARE(entry.isRegularFile, name == QLatin1String("big.log"));
        requests().clear();
        // The editor would cancel if it were ever opened.
        m_fileDialogs.editor = [](const QString &) { return std::optional<QString>(); };
        awaitTask(controller().editTextFile(entry), 30000);
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to open file: Exception: ") + reason);
        // A single stat is the only request, so the refusal comes before any read of the pipe or
        // device.
        QCOMPARE(requests(), QStringList{QStringLiteral("stat ") + entry.path});
        // The loading flag must be reset after the refusal.
        QVERIFY(!controller().isLoading());
    }

    void listsLinksAsLinks()
    {
        // dir is a folder, file holds 5 bytes, and the three links point at the folder, at the
        // file and at a missing name.
        shell(QStringLiteral("mkdir -p links/dir && printf 12345 > links/file && cd links && ln "
                             "-s dir to-dir && ln -s file to-file && ln -s missing dangling"));
        awaitTask(controller().listDirectory(folder() + QStringLiteral("/links")));
        QStringList names;
        for (const FileItem &entry : controller().files())
            names << entry.name;
        // Folders first, a link to a folder counting as one, then the rest by name: dir and
        // to-dir, then dangling, file and to-file.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("dir"),
                              QStringLiteral("to-dir"),
                              QStringLiteral("dangling"),
                              QStringLiteral("file"),
                              QStringLiteral("to-file")}));
        const FileItem toDir = item(QStringLiteral("to-dir"));
        QVERIFY(toDir.isSymlink && toDir.isDirectory && !toDir.isRegularFile
                && !toDir.isBrokenLink);
        QCOMPARE(toDir.linkTarget, QStringLiteral("dir"));
        const FileItem toFile = item(QStringLiteral("to-file"));
        QVERIFY(toFile.isSymlink && toFile.isRegularFile && !toFile.isDirectory);
        // The size is that of the file the link leads to.
        QCOMPARE(toFile.size, qint64(5));
        QCOMPARE(toFile.linkTarget, QStringLiteral("file"));
        const FileItem dangling = item(QStringLiteral("dangling"));
        QVERIFY(dangling.isSymlink && dangling.isBrokenLink);
        QVERIFY(!dangling.isDirectory && !dangling.isRegularFile);
        // linkTarget is the link's text as written, even when nothing exists there.
        QCOMPARE(dangling.linkTarget, QStringLiteral("missing"));
        const FileItem file = item(QStringLiteral("file"));
        QVERIFY(!file.isSymlink && file.isRegularFile && file.linkTarget.isEmpty());

        // A link to a folder opens as one.
        awaitTask(controller().listDirectory(toDir.path));
        // The path stays as given, through the link, and the folder behind it is empty.
        QCOMPARE(controller().currentPath(), toDir.path);
        QVERIFY(controller().files().isEmpty());
        QVERIFY(m_toaster.toasts.isEmpty());
    }

    void deletingLinksNeverReachesTheirTargets()
    {
        shell(QStringLiteral("mkdir -p keep/inner && printf precious > keep/inner/data && "
                             "ln -s keep to-keep"));
        awaitTask(controller().refresh());

        // The link alone goes, though it opens as a folder.
        QVERIFY(item(QStringLiteral("to-keep")).isDirectory);
        requests().clear();
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(item(QStringLiteral("to-keep"))));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        // A plain remove, not removeTree, so only the link goes.
        QCOMPARE(requests().first(), QStringLiteral("remove %1/to-keep").arg(folder()));
        QVERIFY(item(QStringLiteral("to-keep")).name.isEmpty());

        // Deleting a folder removes the links in it, never what they point at; the folder's
        // name reaches the server's shell as data.
        const QString doomed = QStringLiteral("doomed 'it''s' $(touch pwned) `touch pwned`");
        awaitTask(controller().createFolder(doomed));
        // The glob doomed?* finds the folder without writing its name into the shell, ? matching
        // the space after "doomed".
        shell(QStringLiteral("ln -s ../keep \"$(ls -d doomed?*)\"/into-keep && "
                             "ln -s ../keep/inner \"$(ls -d doomed?*)\"/inner"));
        // The links resolve before the delete, so the check below means something.
        QCOMPARE(shell(QStringLiteral("ls doomed?*/into-keep/inner")), QStringLiteral("data\n"));
        requests().clear();
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(item(doomed)));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        // The folder's name goes to removeTree exactly as the user sees it.
        QCOMPARE(requests().first(), QStringLiteral("removeTree %1/%2").arg(folder(), doomed));
        QVERIFY(item(doomed).name.isEmpty());
        QCOMPARE(shell(QStringLiteral("cat keep/inner/data")), QStringLiteral("precious"));
        // Neither the folder nor a file named pwned exists, so the count is 0.
        QCOMPARE(shell(QStringLiteral("ls -d doomed* pwned 2>/dev/null | wc -l")),
                 QStringLiteral("0\n"));
    }
};

} // namespace corvane::test

// The .moc include after it provides the meta-object code for the Q_OBJECT class defined in this
// source file.
CORVANE_TEST_MAIN(corvane::test::TestFileManagerSshd)
#include "tst_file_manager_sshd.moc"
