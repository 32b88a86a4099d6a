// The file manager's flows against an in-memory server: what is asked, what is sent in which
// order, what the user is told, and what the screen's state shows along the way.
#include "core/files/file_manager_controller.h"
#include "support/await_task.h"
#include "support/fake_file_session.h"
#include "support/recording_ports.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;

namespace corvane::test {

namespace {

// Returns a default item when no name matches, so a test that uses a missing name gets an item
// with an empty path rather than stopping here.
FileItem itemAt(const FileManagerController &controller, const QString &name)
{
    for (const FileItem &item : controller.files()) {
        if (item.name == name)
            return item;
    }
    return {};
}

QStringList fileNames(const FileManagerController &controller)
{
    QStringList names;
    for (const FileItem &item : controller.files())
        names << item.name;
    return names;
}

// Filters the server log by prefix. The prefix "remove" also catches "removeTree" lines, which the
// delete tests rely on to see both kinds of removal in one list.
QStringList matching(const QStringList &log, const QString &prefix)
{
    QStringList lines;
    for (const QString &line : log) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}

} // namespace

class TestFileManagerController final : public QObject
{
    Q_OBJECT

private:
    // These record or script the controller's navigator, toasts and dialogs. init resets them
    // before every test, so no answer or record leaks from one test into the next.
    RecordingNavigator m_navigator;
    RecordingToaster m_toaster;
    ScriptedDialogs m_dialogs;
    ScriptedFileDialogs m_fileDialogs;
    // Points into the session that the controller owns, so it is valid only while m_controller
    // lives.
    FakeFileSession *m_session = nullptr;
    // Lets cleanup wait until the session has really ended after the controller is gone.
    std::weak_ptr<const void> m_sessionLifetime;
    std::unique_ptr<FileManagerController> m_controller;
    // Holds the local files chosen for uploads and the targets of downloads. cleanup empties it
    // after each test.
    QTemporaryDir m_local;

    FileManagerController &controller() { return *m_controller; }
    FakeFileSession &server() { return *m_session; }

    // Returns the full path, ready to be used as the answer of a scripted file dialog.
    QString writeLocal(const QString &name, const QByteArray &content)
    {
        QFile file(m_local.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return file.fileName();
    }

    // Puts the file manager route, with "srv-1" as its parameter, on the navigator stack before
    // onInit reads it. Connecting lists "/" on its own, so only other paths need a second listing.
    // Clearing the log and toasts afterwards leaves each test seeing only what its own steps
    // cause.
    void connectAndList(const QString &path = QStringLiteral("/"))
    {
        m_navigator.stack.append(
            {QStringLiteral("/file-manager/:serverId"), QStringLiteral("srv-1")});
        controller().onInit();
        awaitTask(controller().connect());
        if (path != QLatin1String("/"))
            awaitTask(controller().listDirectory(path));
        server().log.clear();
        m_toaster.toasts.clear();
    }

private Q_SLOTS:
    void init()
    {
        m_navigator = {};
        m_toaster.toasts.clear();
        m_dialogs.fileAnswers.clear();
        m_dialogs.asked.clear();
        m_dialogs.suggestedNames.clear();
        m_fileDialogs = {};
        // The controller takes ownership of the session, so the raw pointer and the lifetime
        // handle are taken before the move.
        auto session = std::make_unique<FakeFileSession>();
        m_session = session.get();
        m_sessionLifetime = session->lifetime();
        server().addDirectory(QStringLiteral("/home"));
        server().addDirectory(QStringLiteral("/tmp"));
        server().addDirectory(QStringLiteral("/var"));
        server().addDirectory(QStringLiteral("/var/log"));
        // A 7-byte syslog ("booted\n") under /var/log is the file that the rename, details, delete
        // and create tests work on.
        server().addFile(QStringLiteral("/var/log/syslog"), "booted\n");
        m_controller = std::make_unique<FileManagerController>(
            FileManagerController::Ports{m_navigator, m_toaster, m_dialogs, m_fileDialogs},
            QStringLiteral("srv-1"),
            std::move(session));
    }

    void cleanup()
    {
        m_controller.reset();
        // Lets the session's close, started by the controller's destruction, run to its end.
        QTRY_VERIFY(m_sessionLifetime.expired());
        // Removing and recreating the folder keeps it in place for the next test.
        QDir(m_local.path()).removeRecursively();
        QDir().mkpath(m_local.path());
    }

    void connectListsTheRoot()
    {
        m_navigator.stack.append(
            {QStringLiteral("/file-manager/:serverId"), QStringLiteral("srv-1")});
        controller().onInit();
        QCOMPARE(controller().serverId(), QStringLiteral("srv-1"));
        // The spy is made before connect, so that both turning loading on and turning it off are
        // counted.
        QSignalSpy loading(m_controller.get(), &FileManagerController::isLoadingChanged);
        awaitTask(controller().connect());
        // Connecting sends exactly one connect and one listing of the root, and nothing more.
        QCOMPARE(server().log,
                 (QStringList{QStringLiteral("connect srv-1"), QStringLiteral("listdir /")}));
        QVERIFY(controller().isConnected());
        QVERIFY(!controller().isLoading());
        // At least two changes means loading went on and then off again.
        QVERIFY(loading.count() >= 2);
        QCOMPARE(
            fileNames(controller()),
            (QStringList{QStringLiteral("home"), QStringLiteral("tmp"), QStringLiteral("var")}));
        QCOMPARE(controller().currentPath(), QStringLiteral("/"));
        QCOMPARE(controller().breadcrumbs(), QStringList{QStringLiteral("/")});
        QVERIFY(m_toaster.toasts.isEmpty());
    }

    void failedConnectShowsTheConnectionError()
    {
        // failing holds request prefixes. The fake refuses any request that starts with one of
        // them.
        server().failing << QStringLiteral("connect");
        m_navigator.stack.append(
            {QStringLiteral("/file-manager/:serverId"), QStringLiteral("srv-1")});
        controller().onInit();
        awaitTask(controller().connect());
        QVERIFY(!controller().isConnected());
        QVERIFY(!controller().isLoading());
        // Toasts are recorded as "Kind|message". The message wraps the session's own error text.
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to connect: Exception: refused: connect srv-1"));
        // Nothing is listed without a session.
        awaitTask(controller().listDirectory(QStringLiteral("/var")));
        // Without a session, listDirectory sends nothing, so the log still holds only the failed
        // connect.
        QCOMPARE(server().log, QStringList{QStringLiteral("connect srv-1")});
        // Reconnecting works once the server answers.
        server().failing.clear();
        awaitTask(controller().connect());
        QVERIFY(controller().isConnected());
        QCOMPARE(fileNames(controller()).size(), 3);
    }

    void navigation()
    {
        connectAndList();
        // At the root, navigateUp stays where it is and sends no request.
        awaitTask(controller().navigateUp());
        QVERIFY(server().log.isEmpty());

        awaitTask(controller().listDirectory(QStringLiteral("/var/log")));
        QCOMPARE(controller().currentPath(), QStringLiteral("/var/log"));
        QCOMPARE(
            controller().breadcrumbs(),
            (QStringList{QStringLiteral("/"), QStringLiteral("/var"), QStringLiteral("/var/log")}));
        QCOMPARE(itemAt(controller(), QStringLiteral("syslog")).path,
                 QStringLiteral("/var/log/syslog"));

        // Each step up lists the parent folder anew.
        awaitTask(controller().navigateUp());
        QCOMPARE(controller().currentPath(), QStringLiteral("/var"));
        awaitTask(controller().navigateUp());
        QCOMPARE(controller().currentPath(), QStringLiteral("/"));
        QCOMPARE(server().log,
                 (QStringList{QStringLiteral("listdir /var/log"),
                              QStringLiteral("listdir /var"),
                              QStringLiteral("listdir /")}));
    }

    void failedListingKeepsTheLastGoodOne()
    {
        connectAndList(QStringLiteral("/var"));
        const QList<FileItem> before = controller().files();
        awaitTask(controller().listDirectory(QStringLiteral("/missing")));
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to list directory: Exception: Cannot list /missing: "
                                "no such file or directory"));
        QCOMPARE(controller().currentPath(), QStringLiteral("/var"));
        // After the failed listing, the files, path and breadcrumbs all still belong to /var, so
        // the screen never shows a half-switched folder.
        QCOMPARE(controller().files(), before);
        QCOMPARE(controller().breadcrumbs(),
                 (QStringList{QStringLiteral("/"), QStringLiteral("/var")}));
        QVERIFY(!controller().isLoading());
    }

    // The server removes the tree itself, in one command that follows no link.
    void deleteRemovesTheTreeOnTheServer()
    {
        // "/tmp/xy" shares the text "/tmp/x" with the folder being deleted and must survive.
        server().addDirectory(QStringLiteral("/tmp/x"));
        server().addDirectory(QStringLiteral("/tmp/x/y"));
        server().addFile(QStringLiteral("/tmp/x/y/z.txt"), "z");
        server().addFile(QStringLiteral("/tmp/xy"), "kept");
        connectAndList(QStringLiteral("/tmp"));
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("x"))));
        // Each confirmation is recorded as "title|text|accept|reject".
        QCOMPARE(m_fileDialogs.asked,
                 QStringList{QStringLiteral("Delete|Delete \"x\"?|Delete|Cancel")});
        // When the server runs commands, the whole tree goes in one removeTree, and then the
        // folder is listed once.
        QCOMPARE(
            server().log,
            (QStringList{QStringLiteral("removeTree /tmp/x"), QStringLiteral("listdir /tmp")}));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        QCOMPARE(fileNames(controller()), QStringList{QStringLiteral("xy")});

        server().addDirectory(QStringLiteral("/tmp/z"));
        awaitTask(controller().listDirectory(QStringLiteral("/tmp")));
        // When removeTree fails on a server that runs commands, the error is shown and the folder
        // is still there afterwards.
        server().failing << QStringLiteral("removeTree");
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("z"))));
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to delete: Exception: refused: removeTree /tmp/z"));
        QVERIFY(server().exists(QStringLiteral("/tmp/z")));
        QVERIFY(!controller().isLoading());
    }

    // Without commands the walk goes entry by entry; where others can write, the user is warned
    // first, since a folder swapped for a link meanwhile would lead the walk elsewhere.
    void deleteWithoutCommands_data()
    {
        // The two modes decide whether a warning appears. warnedAbout is the folder the warning
        // should name, and is empty when no warning is expected. anyway is the answer given to
        // that warning.
        QTest::addColumn<quint32>("parentMode");
        QTest::addColumn<quint32>("folderMode");
        QTest::addColumn<QString>("warnedAbout");
        QTest::addColumn<bool>("anyway");
        QTest::newRow("private") << quint32(0755) << quint32(0700) << QString() << false;
        // Mode 01777 lets others write in /tmp, so the warning names /tmp.
        QTest::newRow("others write in the parent, delete anyway")
            << quint32(01777) << quint32(0755) << QStringLiteral("/tmp") << true;
        // Mode 0775 lets the group write inside x, so the warning names /tmp/x, and cancelling
        // keeps x.
        QTest::newRow("the group writes in the folder, cancelled")
            << quint32(0755) << quint32(0775) << QStringLiteral("/tmp/x") << false;
    }

    void deleteWithoutCommands()
    {
        QFETCH(quint32, parentMode);
        QFETCH(quint32, folderMode);
        QFETCH(QString, warnedAbout);
        QFETCH(bool, anyway);
        // With commands off, the fake answers removeTree with a refusal, which sends the
        // controller on the entry-by-entry walk.
        server().runsCommands = false;
        server().addDirectory(QStringLiteral("/tmp/x"), folderMode);
        server().addFile(QStringLiteral("/tmp/x/a"));
        // Re-added with the row's mode.
        server().addDirectory(QStringLiteral("/tmp"), parentMode);
        connectAndList(QStringLiteral("/tmp"));
        // The first answer confirms the delete. The second answer is read only if a warning is
        // shown.
        m_fileDialogs.confirmAnswers = {true, anyway};
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("x"))));

        QStringList asked{QStringLiteral("Delete|Delete \"x\"?|Delete|Cancel")};
        if (!warnedAbout.isEmpty())
            asked << QStringLiteral(
                         "Delete|Others can write in \"%1\", and this server does not run "
                         "commands, so \"x\" is deleted entry by entry. Someone who swaps a "
                         "folder inside it for a link meanwhile could get files elsewhere "
                         "deleted. Delete anyway?|Delete Anyway|Cancel")
                         .arg(warnedAbout);
        QCOMPARE(m_fileDialogs.asked, asked);
        const bool deleted = warnedAbout.isEmpty() || anyway;
        QCOMPARE(server().exists(QStringLiteral("/tmp/x")), !deleted);
        // removeTree is always tried first. The file's remove follows only when the delete went
        // ahead.
        QStringList removals{QStringLiteral("removeTree /tmp/x refused")};
        if (deleted)
            removals << QStringLiteral("remove /tmp/x/a");
        QCOMPARE(matching(server().log, QStringLiteral("remove")), removals);
        if (deleted)
            QCOMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        else
            QVERIFY(m_toaster.toasts.isEmpty());
        QVERIFY(!controller().isLoading());
    }

    void deleteIsDepthFirst()
    {
        server().runsCommands = false;
        server().addDirectory(QStringLiteral("/tmp/x"));
        server().addDirectory(QStringLiteral("/tmp/x/y"));
        server().addFile(QStringLiteral("/tmp/x/y/z.txt"), "z");
        connectAndList(QStringLiteral("/tmp"));
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("x"))));
        QCOMPARE(m_fileDialogs.asked,
                 QStringList{QStringLiteral("Delete|Delete \"x\"?|Delete|Cancel")});
        // After removeTree is refused, the parent and the folder are stat-ed, as the permission
        // warning needs. Each folder is listed before anything inside it is removed. Files go
        // before their folder, the deepest folder is removed first, and a single listing of /tmp
        // ends the delete.
        QCOMPARE(server().log,
                 (QStringList{QStringLiteral("removeTree /tmp/x refused"),
                              QStringLiteral("stat /tmp"),
                              QStringLiteral("stat /tmp/x"),
                              QStringLiteral("listdir /tmp/x"),
                              QStringLiteral("listdir /tmp/x/y"),
                              QStringLiteral("remove /tmp/x/y/z.txt"),
                              QStringLiteral("rmdir /tmp/x/y"),
                              QStringLiteral("rmdir /tmp/x"),
                              QStringLiteral("listdir /tmp")}));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        QVERIFY(controller().files().isEmpty());
        QVERIFY(!controller().isLoading());
    }

    void deleteStopsAtTheFirstFailure()
    {
        server().runsCommands = false;
        server().addDirectory(QStringLiteral("/tmp/x"));
        server().addFile(QStringLiteral("/tmp/x/a"));
        server().addFile(QStringLiteral("/tmp/x/b"));
        server().addFile(QStringLiteral("/tmp/x/c"));
        connectAndList(QStringLiteral("/tmp"));
        // Only this exact path is refused, so a and c can still be removed.
        server().failing << QStringLiteral("remove /tmp/x/b");
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("x"))));
        // The walk stops at b: c is never tried, and a, removed before the failure, stays removed.
        QCOMPARE(matching(server().log, QStringLiteral("re")),
                 (QStringList{QStringLiteral("removeTree /tmp/x refused"),
                              QStringLiteral("remove /tmp/x/a"),
                              QStringLiteral("remove /tmp/x/b")}));
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to delete: Exception: refused: remove /tmp/x/b"));
        QVERIFY(!server().exists(QStringLiteral("/tmp/x/a")));
        QVERIFY(server().exists(QStringLiteral("/tmp/x/c")));
        QVERIFY(!controller().isLoading());
    }

    void deleteNeedsConfirmation()
    {
        connectAndList(QStringLiteral("/var/log"));
        // With no scripted answer the confirmation counts as declined, so nothing is sent and
        // nothing is shown.
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("syslog"))));
        QVERIFY(server().log.isEmpty());
        QVERIFY(m_toaster.toasts.isEmpty());
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(itemAt(controller(), QStringLiteral("syslog"))));
        // A plain file is deleted with a single remove, not with removeTree.
        QCOMPARE(server().log.first(), QStringLiteral("remove /var/log/syslog"));
        QVERIFY(!server().exists(QStringLiteral("/var/log/syslog")));
    }

    // typed lists the names given to the name dialog, one per try. closes records, for each name,
    // whether the controller let the dialog close. failing scripts which renames the server
    // refuses.
    void rename_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QList<bool>>("closes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("same name sends nothing")
            << QStringList{QStringLiteral("syslog")} << QStringList{} << QStringList{}
            << QList<bool>{true} << QString();
        QTest::newRow("blanks send nothing") << QStringList{QStringLiteral("   ")} << QStringList{}
                                             << QStringList{} << QList<bool>{true} << QString();
        // The name is trimmed before it is compared with the old one and sent, so "  messages "
        // renames to "messages".
        QTest::newRow("surrounding blanks are trimmed")
            << QStringList{QStringLiteral("  messages ")} << QStringList{}
            << QStringList{QStringLiteral("rename /var/log/syslog /var/log/messages"),
                           QStringLiteral("listdir /var/log")}
            << QList<bool>{true} << QStringLiteral("Success|Renamed successfully");
        // Only the rename to "taken" is refused. The dialog stays open, the second name succeeds,
        // and only then is the folder listed again.
        QTest::newRow("a refused name keeps the dialog open for another")
            << QStringList{QStringLiteral("taken"), QStringLiteral("free")}
            << QStringList{QStringLiteral("rename /var/log/syslog /var/log/taken")}
            << QStringList{QStringLiteral("rename /var/log/syslog /var/log/taken"),
                           QStringLiteral("rename /var/log/syslog /var/log/free"),
                           QStringLiteral("listdir /var/log")}
            << QList<bool>{false, true} << QStringLiteral("Success|Renamed successfully");
        // "rename" refuses every rename. The dialog stays open, and when no more names come it
        // ends without any toast or listing.
        QTest::newRow("a refused name shows nothing")
            << QStringList{QStringLiteral("taken")} << QStringList{QStringLiteral("rename")}
            << QStringList{QStringLiteral("rename /var/log/syslog /var/log/taken")}
            << QList<bool>{false} << QString();
    }

    void rename()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, requests);
        QFETCH(QList<bool>, closes);
        QFETCH(QString, toast);
        connectAndList(QStringLiteral("/var/log"));
        server().failing = failing;
        m_fileDialogs.names.assign(typed.cbegin(), typed.cend());
        awaitTask(controller().renameFile(itemAt(controller(), QStringLiteral("syslog"))));
        // A rename prompt is recorded as "title|label|prefilled name|accept".
        QCOMPARE(m_fileDialogs.asked,
                 QStringList{QStringLiteral("Rename File|New name|syslog|Rename")});
        QCOMPARE(server().log, requests);
        QCOMPARE(m_fileDialogs.nameResults, closes);
        QCOMPARE(m_toaster.last(), toast);
    }

    // The title says "Folder" for a directory item. With no names scripted the dialog counts as
    // cancelled, and nothing is sent.
    void renameTitleNamesTheKind()
    {
        connectAndList();
        awaitTask(controller().renameFile(itemAt(controller(), QStringLiteral("var"))));
        QCOMPARE(m_fileDialogs.asked,
                 QStringList{QStringLiteral("Rename Folder|New name|var|Rename")});
        QVERIFY(m_fileDialogs.nameDialogCancelled);
    }

    void details()
    {
        connectAndList(QStringLiteral("/var/log"));
        const FileItem item = itemAt(controller(), QStringLiteral("syslog"));
        awaitTask(controller().viewFileDetails(item));
        QCOMPARE(m_fileDialogs.asked, QStringList{QStringLiteral("syslog")});
        // The fake's default modification time, formatted in local time as in the details row.
        const QString modified = QDateTime::fromSecsSinceEpoch(1700000000)
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // The rows come in this order. "7 B" is the length of "booted\n".
        QCOMPARE(
            m_fileDialogs.details,
            (FileDialogs::DetailRows{{QStringLiteral("Type"), QStringLiteral("File")},
                                     {QStringLiteral("Size"), QStringLiteral("7 B")},
                                     {QStringLiteral("Path"), QStringLiteral("/var/log/syslog")},
                                     {QStringLiteral("Modified"), modified},
                                     {QStringLiteral("Permissions"), QStringLiteral("644")}}));
    }

    // stored holds the file's bytes and shown the text the editor must open with. saved is what
    // the editor returns, with an empty optional meaning it was left without saving. after holds
    // the file's bytes at the end, and toast the last message shown.
    void edit_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<QString>>("saved");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("toast");
        const QByteArray utf8 = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\n";
        // These bytes are not valid UTF-8, so they are read one byte per character.
        const QByteArray latin1 = "caf\xE9 na\xEFve\n";
        QTest::newRow("UTF-8 shown as text and saved as UTF-8")
            << utf8 << QStringLiteral("grüß €\n")
            << std::optional<QString>(QStringLiteral("größer € ✓\n"))
            << QByteArray("gr\xC3\xB6\xC3\x9F"
                          "er \xE2\x82\xAC \xE2\x9C\x93\n")
            << QStringLiteral("Success|File saved successfully");
        QTest::newRow("Latin-1 read byte for byte and saved the same way")
            << latin1 << QStringLiteral("café naïve\n")
            << std::optional<QString>(QStringLiteral("café\n")) << QByteArray("caf\xE9\n")
            << QStringLiteral("Success|File saved successfully");
        // The refused save leaves the file as it was. The error names the character and its code
        // point.
        QTest::newRow("a character above 255 is refused in a Latin-1 file")
            << latin1 << QStringLiteral("café naïve\n")
            << std::optional<QString>(QStringLiteral("café €\n")) << latin1
            << QStringLiteral("Error|Failed to open file: Exception: The file is not UTF-8 text, "
                              "so it can only "
                              "hold characters up to U+00FF; \"€\" (U+20AC) cannot be saved in it");
        QTest::newRow("a shorter text leaves no trace of the old tail")
            << QByteArray("one\ntwo\nthree\n") << QStringLiteral("one\ntwo\nthree\n")
            << std::optional<QString>(QStringLiteral("one\n")) << QByteArray("one\n")
            << QStringLiteral("Success|File saved successfully");
        QTest::newRow("Windows line ends are edited as plain breaks and kept")
            << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n")
            << std::optional<QString>(QStringLiteral("one\ntwo\nthree\n"))
            << QByteArray("one\r\ntwo\r\nthree\r\n")
            << QStringLiteral("Success|File saved successfully");
        // The file opens read-only, so even though the editor returns new text, nothing is written
        // and no toast appears.
        QTest::newRow("mixed line ends open read-only and are never written")
            << QByteArray("a\r\nb\n") << QStringLiteral("a\r\nb\n")
            << std::optional<QString>(QStringLiteral("a\nb\nc\n")) << QByteArray("a\r\nb\n")
            << QString();
        QTest::newRow("emptied text empties the file")
            << QByteArray("x") << QStringLiteral("x") << std::optional<QString>(QString())
            << QByteArray() << QStringLiteral("Success|File saved successfully");
        // The byte order mark is part of the shown text and is written back with it.
        QTest::newRow("a byte order mark survives")
            << QByteArray("\xEF\xBB\xBFhi") << QStringLiteral("\uFEFFhi")
            << std::optional<QString>(QStringLiteral("\uFEFFho")) << QByteArray("\xEF\xBB\xBFho")
            << QStringLiteral("Success|File saved successfully");
    }

    void edit()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(std::optional<QString>, saved);
        QFETCH(QByteArray, after);
        QFETCH(QString, toast);
        server().addFile(QStringLiteral("/home/notes.txt"), stored);
        connectAndList(QStringLiteral("/home"));
        bool loadingWhileEditing = false;
        // The editor callback runs while editTextFile is still under way, so it records the
        // loading flag at that moment.
        m_fileDialogs.editor = [&](const QString &) {
            loadingWhileEditing = controller().isLoading();
            return saved;
        };
        awaitTask(controller().editTextFile(itemAt(controller(), QStringLiteral("notes.txt"))));
        QCOMPARE(m_fileDialogs.editorOpenedWith, shown);
        // Loading stays on while the editor is open, and the check below shows it is off once the
        // task ends.
        QVERIFY(loadingWhileEditing);
        QCOMPARE(server().content(QStringLiteral("/home/notes.txt")), after);
        QCOMPARE(m_toaster.last(), toast);
        QVERIFY(!controller().isLoading());
        // Every handle opened on the fake has been closed, whichever way the row ended.
        QCOMPARE(server().openFiles(), 0);
    }

    void editWithoutChangeWritesNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("result");
        QTest::newRow("saved unchanged") << std::optional<QString>(QStringLiteral("same\n"));
        QTest::newRow("left without saving") << std::optional<QString>();
    }

    void editWithoutChangeWritesNothing()
    {
        QFETCH(std::optional<QString>, result);
        server().addFile(QStringLiteral("/home/a.txt"), "same\n");
        connectAndList(QStringLiteral("/home"));
        m_fileDialogs.editor = [&](const QString &) { return result; };
        awaitTask(controller().editTextFile(itemAt(controller(), QStringLiteral("a.txt"))));
        // The file is stat-ed, opened, read and closed. When the text is unchanged or the editor
        // is left, no link resolving, temporary file or write follows, and no toast appears.
        QCOMPARE(server().log,
                 (QStringList{QStringLiteral("stat /home/a.txt"),
                              QStringLiteral("open /home/a.txt 1"),
                              QStringLiteral("read /home/a.txt"),
                              QStringLiteral("closeFile /home/a.txt")}));
        QVERIFY(m_toaster.toasts.isEmpty());
    }

    // The new text is written to a temporary file beside the original, which takes the
    // original's place, with its permission bits, only once it is complete.
    void saveReplacesTheFileOnlyWhenWritten()
    {
        // Mode 0640 lets the test see the permission bits carried over to the replacement file.
        server().addFile(QStringLiteral("/home/app.env"), "KEY=old\n", 0640);
        connectAndList(QStringLiteral("/home"));
        m_fileDialogs.editor
            = [](const QString &) { return std::optional<QString>(QStringLiteral("KEY=new\n")); };
        awaitTask(controller().editTextFile(itemAt(controller(), QStringLiteral("app.env"))));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        // The temporary file's name is taken from the log, since its hex part differs on every
        // save.
        const QStringList temporaries = matching(server().log, QStringLiteral("openTemporary "));
        QCOMPARE(temporaries.size(), 1);
        const QString temporary = temporaries.first().mid(QStringLiteral("openTemporary ").size());
        QVERIFY2(temporary.startsWith(QStringLiteral("/home/.app.env.")), qPrintable(temporary));
        QVERIFY(temporary.endsWith(QStringLiteral(".part")));
        // After reading, the save resolves links on the path and stats it again for its bits. It
        // then writes all 8 bytes at offset 0 into the temporary file, closes it, gives it mode
        // 640, and only then replaces the original. A listing follows.
        QCOMPARE(server().log,
                 (QStringList{QStringLiteral("stat /home/app.env"),
                              QStringLiteral("open /home/app.env 1"),
                              QStringLiteral("read /home/app.env"),
                              QStringLiteral("closeFile /home/app.env"),
                              QStringLiteral("resolveLinks /home/app.env"),
                              QStringLiteral("stat /home/app.env"),
                              QStringLiteral("openTemporary ") + temporary,
                              QStringLiteral("write %1 0+8").arg(temporary),
                              QStringLiteral("closeFile ") + temporary,
                              QStringLiteral("setPermissions %1 640").arg(temporary),
                              QStringLiteral("replace %1 /home/app.env").arg(temporary),
                              QStringLiteral("listdir /home")}));
        QCOMPARE(server().content(QStringLiteral("/home/app.env")), QByteArray("KEY=new\n"));
        QCOMPARE(server().permissions(QStringLiteral("/home/app.env")), 0640u);
        QVERIFY(!server().exists(temporary));
        QCOMPARE(server().openFiles(), 0);
    }

    // Wherever the save breaks off, the original keeps its content and no temporary file stays.
    void interruptedSaveKeepsTheOriginal_data()
    {
        // The reasons stop at "/home/." because the temporary file's name varies. They are
        // compared only as the start of the toast.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("temporary file cannot be created")
            << QStringLiteral("openTemporary") << QStringLiteral("refused: openTemporary /home/.");
        QTest::newRow("write breaks off")
            << QStringLiteral("write") << QStringLiteral("refused: write /home/.");
        // This prefix matches only the temporary file's close, so reading the original succeeds
        // and the failure hits the save.
        QTest::newRow("close fails")
            << QStringLiteral("closeFile /home/.") << QStringLiteral("refused: closeFile /home/.");
        QTest::newRow("permissions cannot be set")
            << QStringLiteral("setPermissions")
            << QStringLiteral("refused: setPermissions /home/.");
        QTest::newRow("replacing fails")
            << QStringLiteral("replace") << QStringLiteral("refused: replace /home/.");
    }

    void interruptedSaveKeepsTheOriginal()
    {
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        server().addFile(QStringLiteral("/home/notes.txt"), "precious\n", 0600);
        connectAndList(QStringLiteral("/home"));
        server().failing << failing;
        m_fileDialogs.editor = [](const QString &) {
            return std::optional<QString>(QStringLiteral("half-written\n"));
        };
        awaitTask(controller().editTextFile(itemAt(controller(), QStringLiteral("notes.txt"))));
        const QString prefix = QStringLiteral("Error|Failed to open file: Exception: ") + reason;
        QVERIFY2(m_toaster.last().startsWith(prefix), qPrintable(m_toaster.last()));
        QCOMPARE(server().content(QStringLiteral("/home/notes.txt")), QByteArray("precious\n"));
        QCOMPARE(server().permissions(QStringLiteral("/home/notes.txt")), 0600u);
        // No path containing ".part" remains on the server after the failure.
        QCOMPARE(server().paths().filter(QStringLiteral(".part")), QStringList());
        QCOMPARE(server().openFiles(), 0);
        QVERIFY(!controller().isLoading());
    }

    // Only a regular file of up to 5 MiB is opened; anything else is turned down before it is.
    void editChecksTheFileFirst_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("toast");
        // 5 MiB is 5242880 bytes. That is the limit itself, so the file still opens, and the
        // editor receives that many characters.
        QTest::newRow("exactly 5 MiB opens") << qint64(5 * 1024 * 1024) << false << QString();
        QTest::newRow("one byte more is refused")
            << qint64(5 * 1024 * 1024 + 1) << false
            << QStringLiteral("Error|Failed to open file: Exception: The file is larger than 5 "
                              "MiB; download it instead");
        // A folder sits where the item claims a file. The stat catches this before any open.
        QTest::newRow("a folder behind a file's entry")
            << qint64(0) << true
            << QStringLiteral("Error|Failed to open file: Exception: \"big\" is a folder; only "
                              "regular files can be edited");
    }

    void editChecksTheFileFirst()
    {
        QFETCH(qint64, size);
        QFETCH(bool, folder);
        QFETCH(QString, toast);
        if (folder)
            server().addDirectory(QStringLiteral("/home/big"));
        else
            server().addFile(QStringLiteral("/home/big"), QByteArray(size, 'x'));
        connectAndList(QStringLiteral("/home"));
        // The item is copied so that its flags can be changed without touching the listing.
        FileItem item = itemAt(controller(), QStringLiteral("big"));
        // As a stale listing or a link could show it.
        item.isDirectory = false;
        m_fileDialogs.editor = [](const QString &) { return std::optional<QString>(); };
        awaitTask(controller().editTextFile(item));
        QCOMPARE(m_toaster.last(), toast);
        // The stat is the first request in every row.
        QCOMPARE(server().log.first(), QStringLiteral("stat /home/big"));
        // Only the allowed row opens the file. The prefix "open " with a space does not match
        // "openTemporary".
        QCOMPARE(matching(server().log, QStringLiteral("open ")).size(), toast.isEmpty() ? 1 : 0);
        QCOMPARE(m_fileDialogs.editorOpenedWith.size(), toast.isEmpty() ? size : 0);
        QVERIFY(!controller().isLoading());
    }

    // The item is made to look like a link to the folder "data". The delete sends one remove of
    // the link itself and then a listing. It never walks or removes the target, whose file stays.
    void deletingALinkRemovesOnlyTheLink()
    {
        server().addDirectory(QStringLiteral("/tmp/data"));
        server().addFile(QStringLiteral("/tmp/data/keep.txt"), "keep");
        server().addFile(QStringLiteral("/tmp/shortcut"));
        connectAndList(QStringLiteral("/tmp"));
        FileItem link = itemAt(controller(), QStringLiteral("shortcut"));
        link.isDirectory = true;
        link.isSymlink = true;
        link.linkTarget = QStringLiteral("data");
        m_fileDialogs.confirmAnswers = {true};
        awaitTask(controller().deleteFile(link));
        QCOMPARE(
            server().log,
            (QStringList{QStringLiteral("remove /tmp/shortcut"), QStringLiteral("listdir /tmp")}));
        QCOMPARE(server().content(QStringLiteral("/tmp/data/keep.txt")), QByteArray("keep"));
    }

    void editIgnoresDirectoriesAndReportsFailures()
    {
        connectAndList();
        // A folder item goes nowhere: there is no request and no dialog.
        awaitTask(controller().editTextFile(itemAt(controller(), QStringLiteral("var"))));
        QVERIFY(server().log.isEmpty());
        QVERIFY(m_fileDialogs.asked.isEmpty());

        // This item names a path the server does not have. The failed open is reported, and no
        // editor opens.
        FileItem gone;
        gone.name = QStringLiteral("gone");
        gone.path = QStringLiteral("/gone");
        awaitTask(controller().editTextFile(gone));
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to open file: Exception: Cannot open /gone: no such "
                                "file or directory"));
        QVERIFY(m_fileDialogs.asked.isEmpty());
        QVERIFY(!controller().isLoading());
    }

    void uploadSendsPiecesAndReportsEach_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QList<double>>("progress");
        // FakeFileSession::uploadPiece is the size of each write. The writes go at rising offsets,
        // and the last one is short.
        const qint64 piece = FakeFileSession::uploadPiece;
        // 2 × 32768 + 100 is 65636 bytes. Progress after each write is the bytes sent divided by
        // 65636, for example 32768/65636 after the first write.
        QTest::newRow("a little over twice the piece size")
            << 2 * piece + 100
            << QStringList{QStringLiteral("write /tmp/up.bin 0+32768"),
                           QStringLiteral("write /tmp/up.bin 32768+32768"),
                           QStringLiteral("write /tmp/up.bin 65536+100")}
            << QList<double>{0.0, 32768.0 / 65636, 65536.0 / 65636, 1.0};
        QTest::newRow("exactly one piece")
            << piece << QStringList{QStringLiteral("write /tmp/up.bin 0+32768")}
            << QList<double>{0.0, 1.0};
        // Still replaces what was there, and still ends at one with nothing to report between.
        QTest::newRow("empty file") << qint64(0) << QStringList{} << QList<double>{0.0, 1.0};
    }

    void uploadSendsPiecesAndReportsEach()
    {
        QFETCH(qint64, size);
        QFETCH(QStringList, writes);
        QFETCH(QList<double>, progress);
        // Filling with i*7 % 251 gives content that changes from byte to byte, so a piece written
        // at the wrong offset would show in the comparison.
        QByteArray content(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            content[i] = char(i * 7 % 251);
        // An existing 200000-byte file with mode 0640 is being replaced. Afterwards it holds
        // exactly the new, shorter content and still has mode 0640.
        server().addFile(QStringLiteral("/tmp/up.bin"), QByteArray(200000, 'o'), 0640);
        connectAndList(QStringLiteral("/tmp"));
        const QString local = writeLocal(QStringLiteral("up.bin"), content);
        // fileAnswers scripts the path chosen in the open dialog. confirmAnswers accepts the
        // question about replacing the existing file.
        m_dialogs.fileAnswers = {local};
        m_fileDialogs.confirmAnswers = {true};
        QList<double> seen;
        QList<bool> uploading;
        // Records every progress value as it is emitted. Repeated values are collapsed further
        // down.
        QObject::connect(m_controller.get(),
                         &FileManagerController::uploadProgressChanged,
                         m_controller.get(),
                         [&] { seen << controller().uploadProgress(); });
        QObject::connect(m_controller.get(),
                         &FileManagerController::isUploadingChanged,
                         m_controller.get(),
                         [&] { uploading << controller().isUploading(); });
        awaitTask(controller().uploadFile());
        QCOMPARE(m_dialogs.asked, QStringList{QStringLiteral("Upload File")});
        // One streamed upload into the folder on show, named after the local file, then the
        // folder is listed again so that the new file shows.
        const QStringList requests
            = QStringList{QStringLiteral("stat /tmp/up.bin"), QStringLiteral("upload /tmp/up.bin")}
              + writes + QStringList{QStringLiteral("listdir /tmp")};
        // The target path is stat-ed before the upload starts.
        QCOMPARE(server().log, requests);
        QCOMPARE(server().content(QStringLiteral("/tmp/up.bin")), content);
        QCOMPARE(server().permissions(QStringLiteral("/tmp/up.bin")), 0640u);
        QCOMPARE(itemAt(controller(), QStringLiteral("up.bin")).size, size);
        // Progress starts from zero, rises after each piece and ends at one.
        QList<double> distinct{0.0};
        // Drops consecutive equal values, so only real changes in progress are compared.
        for (double value : seen)
            if (value != distinct.last())
                distinct << value;
        QCOMPARE(distinct, progress);
        // Uploading turns on once and off once.
        QCOMPARE(uploading, (QList<bool>{true, false}));
        QCOMPARE(m_toaster.toasts.size(), 1);
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File uploaded successfully"));
    }

    // Replacing a file takes the user's word for it; a new name or a folder's does not ask.
    void uploadAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("existing"); // "file", "folder" or nothing
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("sent");
        // A name that is new in the folder asks nothing and is sent.
        QTest::newRow("new name") << QString() << QList<bool>{} << false << true;
        QTest::newRow("existing file, replace")
            << QStringLiteral("file") << QList<bool>{true} << true << true;
        QTest::newRow("existing file, cancel")
            << QStringLiteral("file") << QList<bool>{false} << true << false;
        // No scripted answer counts as dismissing the question, which cancels just as "Cancel"
        // does.
        QTest::newRow("existing file, dialog dismissed")
            << QStringLiteral("file") << QList<bool>{} << true << false;
        // A folder of that name is not treated as a file to replace: no question is asked, and the
        // upload is still sent.
        QTest::newRow("folder of that name")
            << QStringLiteral("folder") << QList<bool>{} << false << true;
    }

    void uploadAsksBeforeReplacing()
    {
        QFETCH(QString, existing);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, sent);
        if (existing == QLatin1String("file"))
            server().addFile(QStringLiteral("/tmp/report.pdf"), "the server's copy");
        else if (existing == QLatin1String("folder"))
            server().addDirectory(QStringLiteral("/tmp/report.pdf"));
        connectAndList(QStringLiteral("/tmp"));
        m_dialogs.fileAnswers = {writeLocal(QStringLiteral("report.pdf"), "new")};
        m_fileDialogs.confirmAnswers.assign(answers.cbegin(), answers.cend());
        QSignalSpy uploading(m_controller.get(), &FileManagerController::isUploadingChanged);
        awaitTask(controller().uploadFile());
        QCOMPARE(m_fileDialogs.asked,
                 asked ? QStringList{QStringLiteral(
                     "Replace File|\"report.pdf\" already exists in this folder. Replace "
                     "it?|Replace|Cancel")}
                       : QStringList{});
        // The stat comes first in every row, because it decides whether to ask.
        QCOMPARE(server().log.first(), QStringLiteral("stat /tmp/report.pdf"));
        QCOMPARE(server().log.contains(QStringLiteral("upload /tmp/report.pdf")), sent);
        // When nothing is sent, the stat is the only request, the server's copy stays, no toast
        // appears and the uploading flag never changes.
        if (!sent) {
            QCOMPARE(server().log.size(), 1);
            QCOMPARE(server().content(QStringLiteral("/tmp/report.pdf")),
                     QByteArray("the server's copy"));
            QVERIFY(m_toaster.toasts.isEmpty());
            QCOMPARE(uploading.count(), 0);
        }
    }

    void uploadWithoutAFileSendsNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("dialog dismissed") << std::optional<QString>() << QString();
        // An empty path from the open dialog is reported as an inaccessible file, while a
        // dismissed dialog stays silent.
        QTest::newRow("file not accessible")
            << std::optional<QString>(QString())
            << QStringLiteral("Error|Unable to access selected file");
    }

    void uploadWithoutAFileSendsNothing()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, toast);
        connectAndList(QStringLiteral("/tmp"));
        m_dialogs.fileAnswers = {answer};
        QSignalSpy uploading(m_controller.get(), &FileManagerController::isUploadingChanged);
        awaitTask(controller().uploadFile());
        QCOMPARE(m_toaster.last(), toast);
        QVERIFY(server().log.isEmpty());
        // Neither case starts uploading.
        QCOMPARE(uploading.count(), 0);
    }

    // Whatever goes wrong, the user is told why, the screen leaves its uploading state without
    // ever showing the upload as complete, and the file it was to replace stays as it was.
    void failedUploadKeepsTheServersFile_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("toast");
        // The local path replaces "<local>" before comparing. The text after it comes from the
        // system, so the toast is compared only by how it starts.
        QTest::newRow("local file cannot be read")
            << false << QStringList{}
            << QStringLiteral("Error|Failed to upload: Exception: Cannot read <local>: ");
        QTest::newRow("server refuses the upload")
            << true << QStringList{QStringLiteral("upload")}
            << QStringLiteral("Error|Failed to upload: Exception: refused: upload /tmp/big.bin");
        // The write at offset 65536, the third piece, is refused after two pieces have gone
        // through.
        QTest::newRow("server fails midway")
            << true << QStringList{QStringLiteral("write /tmp/big.bin 65536")}
            << QStringLiteral(
                   "Error|Failed to upload: Exception: refused: write /tmp/big.bin 65536+32768");
    }

    void failedUploadKeepsTheServersFile()
    {
        QFETCH(bool, readable);
        QFETCH(QStringList, failing);
        QFETCH(QString, toast);
        server().addFile(QStringLiteral("/tmp/big.bin"), "the server's own copy");
        connectAndList(QStringLiteral("/tmp"));
        server().failing = failing;
        // The unreadable row names a path in the local folder but never creates the file.
        const QString local = readable
                                  ? writeLocal(QStringLiteral("big.bin"),
                                               QByteArray(5 * FakeFileSession::uploadPiece, 'b'))
                                  : m_local.filePath(QStringLiteral("big.bin"));
        m_dialogs.fileAnswers = {local};
        m_fileDialogs.confirmAnswers = {true};
        double highest = 0;
        QObject::connect(m_controller.get(),
                         &FileManagerController::uploadProgressChanged,
                         m_controller.get(),
                         [&] { highest = std::max(highest, controller().uploadProgress()); });
        awaitTask(controller().uploadFile());
        QVERIFY2(m_toaster.last().startsWith(toast.replace(QStringLiteral("<local>"), local)),
                 qPrintable(m_toaster.last()));
        QCOMPARE(m_toaster.toasts.size(), 1);
        QVERIFY(!controller().isUploading());
        // Progress never reaches one, so the upload is never shown as complete.
        QVERIFY(highest < 1);
        QCOMPARE(server().content(QStringLiteral("/tmp/big.bin")),
                 QByteArray("the server's own copy"));
        // No listing follows a failed upload.
        QVERIFY(!server().log.contains(QStringLiteral("listdir /tmp")));
    }

    void uploadCanBeCancelled()
    {
        connectAndList(QStringLiteral("/tmp"));
        m_dialogs.fileAnswers = {writeLocal(QStringLiteral("big.bin"),
                                            QByteArray(64 * FakeFileSession::uploadPiece, 'b'))};
        // Cancels from inside the progress handler once more than a fifth has been sent. The
        // connection is kept so that it can be cut before the second upload.
        const QMetaObject::Connection cancelling
            = QObject::connect(m_controller.get(),
                               &FileManagerController::uploadProgressChanged,
                               m_controller.get(),
                               [&] {
                                   if (controller().uploadProgress() > 0.2)
                                       controller().cancelUpload();
                               });
        awaitTask(controller().uploadFile());
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to upload: Exception: Transfer cancelled"));
        // Fewer than 64 writes shows the cancel stopped the upload before its end. No file of that
        // name is left on the server.
        QVERIFY(matching(server().log, QStringLiteral("write")).size() < 64);
        QVERIFY(!server().exists(QStringLiteral("/tmp/big.bin")));
        QVERIFY(!controller().isUploading());
        QVERIFY(controller().uploadProgress() < 1);

        // The stop request belonged to that upload: the next one runs to its end.
        QObject::disconnect(cancelling);
        m_dialogs.fileAnswers = {writeLocal(QStringLiteral("small.bin"), "small")};
        awaitTask(controller().uploadFile());
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File uploaded successfully"));
        QCOMPARE(server().content(QStringLiteral("/tmp/small.bin")), QByteArray("small"));
    }

    void downloadReplacesTheTargetOnlyWhenComplete_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("toast");
        QTest::newRow("complete") << QStringList{} << false
                                  << QStringLiteral("Success|File downloaded successfully");
        // Refuses the read at offset 8192, the third piece of 4096 bytes.
        QTest::newRow("server fails midway")
            << QStringList{QStringLiteral("piece /tmp/data.bin 8192")} << false
            << QStringLiteral(
                   "Error|Failed to download: Exception: refused: piece /tmp/data.bin 8192");
        QTest::newRow("cancelled")
            << QStringList{} << true
            << QStringLiteral("Error|Failed to download: Exception: Transfer cancelled");
    }

    void downloadReplacesTheTargetOnlyWhenComplete()
    {
        QFETCH(QStringList, failing);
        QFETCH(bool, cancel);
        QFETCH(QString, toast);
        const QByteArray remote(10000, 'r');
        server().addFile(QStringLiteral("/tmp/data.bin"), remote);
        connectAndList(QStringLiteral("/tmp"));
        server().failing = failing;
        // The target already holds the user's older copy, which must stay unless the download
        // completes.
        const QString target = writeLocal(QStringLiteral("data.bin"), "the user's old copy");
        m_dialogs.fileAnswers = {target};
        QList<double> seen;
        QObject::connect(m_controller.get(),
                         &FileManagerController::downloadProgressChanged,
                         m_controller.get(),
                         [&] {
                             seen << controller().downloadProgress();
                             // Cancels at the first progress above zero.
                             if (cancel && controller().downloadProgress() > 0)
                                 controller().cancelDownload();
                         });
        awaitTask(controller().downloadFile(itemAt(controller(), QStringLiteral("data.bin"))));
        QCOMPARE(m_dialogs.asked, QStringList{QStringLiteral("Save data.bin")});
        QCOMPARE(m_toaster.last(), toast);
        const bool complete = toast.startsWith(QStringLiteral("Success"));
        // readAll gives "<missing>" if the target cannot be opened, so a lost target fails both
        // comparisons.
        QCOMPARE(readAll(target), complete ? remote : QByteArray("the user's old copy"));
        // QTRY waits for any temporary file in the folder to go away. In every row only the target
        // remains.
        QTRY_COMPARE(QDir(m_local.path()).entryList(QDir::Files),
                     QStringList{QStringLiteral("data.bin")});
        QVERIFY(!controller().isDownloading());
        if (complete)
            QCOMPARE(seen, (QList<double>{4096.0 / 10000, 8192.0 / 10000, 1.0}));
    }

    // The save dialog gets a plain name only: a name the server chose must not pick the folder.
    void downloadSuggestsOnlyAPlainName()
    {
        server().addFile(QStringLiteral("/tmp/x.desktop"), "x");
        // Adds a listing entry whose name is a whole path. The listing drops it, so only x.desktop
        // shows.
        server().extraNames.insert(QStringLiteral("/tmp"),
                                   QStringLiteral("/home/u/.config/autostart/y.desktop"));
        connectAndList(QStringLiteral("/tmp"));
        QCOMPARE(fileNames(controller()), QStringList{QStringLiteral("x.desktop")});
        awaitTask(controller().downloadFile(itemAt(controller(), QStringLiteral("x.desktop"))));
        FileItem hostile = itemAt(controller(), QStringLiteral("x.desktop"));
        // A name carrying a path is cut to its last part before it reaches the save dialog.
        hostile.name = QStringLiteral("/home/u/.config/autostart/x.desktop");
        awaitTask(controller().downloadFile(hostile));
        QCOMPARE(m_dialogs.suggestedNames,
                 (QStringList{QStringLiteral("x.desktop"), QStringLiteral("x.desktop")}));
        // No save path is scripted, so both downloads stop at the save dialog and nothing is
        // downloaded.
        QVERIFY(matching(server().log, QStringLiteral("download")).isEmpty());
    }

    void create_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("toast");
        const int createFlags = SftpOpen::write | SftpOpen::create;
        QTest::newRow("new file")
            << false << QStringLiteral("new.txt")
            << QStringList{QStringLiteral("open /var/log/new.txt %1").arg(createFlags),
                           QStringLiteral("closeFile /var/log/new.txt"),
                           QStringLiteral("listdir /var/log")}
            << QStringLiteral("Success|File created successfully");
        // Opening an existing file with these flags leaves its content. The test checks afterwards
        // that syslog still holds "booted\n".
        QTest::newRow("existing file keeps its content")
            << false << QStringLiteral("syslog")
            << QStringList{QStringLiteral("open /var/log/syslog %1").arg(createFlags),
                           QStringLiteral("closeFile /var/log/syslog"),
                           QStringLiteral("listdir /var/log")}
            << QStringLiteral("Success|File created successfully");
        // Unlike rename, creating a file does not trim the name, so the spaces reach the path.
        QTest::newRow("name used as typed")
            << false << QStringLiteral(" spaced ")
            << QStringList{QStringLiteral("open /var/log/ spaced  %1").arg(createFlags),
                           QStringLiteral("closeFile /var/log/ spaced "),
                           QStringLiteral("listdir /var/log")}
            << QStringLiteral("Success|File created successfully");
        QTest::newRow("new folder") << true << QStringLiteral("archive")
                                    << QStringList{QStringLiteral("mkdir /var/log/archive"),
                                                   QStringLiteral("listdir /var/log")}
                                    << QStringLiteral("Success|Folder created successfully");
        // mkdir fails on a name that already exists, and no listing follows the failure.
        QTest::newRow("existing folder")
            << true << QStringLiteral("syslog")
            << QStringList{QStringLiteral("mkdir /var/log/syslog")}
            << QStringLiteral("Error|Failed to create folder: Exception: Cannot create the folder "
                              "/var/log/syslog: file already exists");
        // An empty name sends nothing and shows nothing, for files and for folders alike.
        QTest::newRow("empty file name does nothing")
            << false << QString() << QStringList{} << QString();
        QTest::newRow("empty folder name does nothing")
            << true << QString() << QStringList{} << QString();
    }

    void create()
    {
        QFETCH(bool, folder);
        QFETCH(QString, name);
        QFETCH(QStringList, requests);
        QFETCH(QString, toast);
        connectAndList(QStringLiteral("/var/log"));
        awaitTask(folder ? controller().createFolder(name) : controller().createFile(name));
        QCOMPARE(server().log, requests);
        QCOMPARE(m_toaster.last(), toast);
        QCOMPARE(server().content(QStringLiteral("/var/log/syslog")), QByteArray("booted\n"));
        QCOMPARE(controller().currentPath(), QStringLiteral("/var/log"));
        QVERIFY(!controller().isLoading());
    }

    void createFileFailure()
    {
        connectAndList(QStringLiteral("/var/log"));
        server().failing << QStringLiteral("open");
        awaitTask(controller().createFile(QStringLiteral("x")));
        // The refused open is quoted as the fake logs it, with the path followed by the open
        // flags.
        QCOMPARE(
            m_toaster.last(),
            QStringLiteral("Error|Failed to create file: Exception: refused: open /var/log/x 10"));
    }

    void closeEndsTheSessionAndSilencesLateResults()
    {
        connectAndList();
        m_fileDialogs.confirmAnswers = {true};
        // The task is kept and awaited only after onClose, so its result arrives after the session
        // was closed.
        auto deleting = controller().deleteFile(itemAt(controller(), QStringLiteral("home")));
        controller().onClose();
        awaitTask(std::move(deleting));
        // onClose sends close to the session.
        QVERIFY(server().log.contains(QStringLiteral("close")));
        // The late result of the delete shows no toast, and a listing after the close shows
        // nothing either.
        QVERIFY(m_toaster.toasts.isEmpty());
        awaitTask(controller().listDirectory(QStringLiteral("/var")));
        QVERIFY(m_toaster.toasts.isEmpty());
    }

private:
    // "<missing>" marks a file that cannot be opened, so it never equals real content in the
    // comparisons.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestFileManagerController)
#include "tst_file_manager_controller.moc"
