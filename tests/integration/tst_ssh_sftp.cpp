// SFTP on an SSHService connection against the real test sshd: listing with attributes, the
// file operations, streamed transfers larger than their memory bound, and uploads that cannot
// begin.
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <stop_token>

#include <csignal>
#include <sys/stat.h>

using corvane::core::SftpClient;
using corvane::core::SftpEntry;
using corvane::core::SSHService;
namespace SftpOpen = corvane::core::SftpOpen;

namespace corvane::test {

class TestSshSftp final : public QObject
{
    Q_OBJECT

private:
    // Optional because the servers are only loaded in initTestCase; every later use dereferences
    // it and so depends on that slot running first.
    std::optional<TestServers> m_servers;
    // Local scratch folder: privateSettings is built on it, and it also holds the local sources,
    // downloaded copies and the FIFO of the halfway test.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    // One SSH connection, made once in initTestCase and shared by every test; each SFTP session
    // and each shell command runs over it.
    std::unique_ptr<SSHService> m_service;
    // Replaced in init for each test and dropped in cleanup, so a test that closes its client does
    // not affect the next one.
    std::unique_ptr<SftpClient> m_sftp;
    QString m_root; // a fresh remote folder for each test

    // Joins a name onto the per-test remote folder with '/'; a name may itself contain slashes, as
    // "renamed/inner" does.
    QString remote(const QString &name) const { return m_root + QLatin1Char('/') + name; }
    // Runs a command through the SSH connection and returns its output, which callers trim or cut
    // where they compare it.
    QString shell(const QString &command) { return run(m_service->executeCommand(command)); }

    // Lists the folder again on every call and scans it in order, so the answer reflects the
    // server as it is now; nullopt means the name is absent.
    std::optional<SftpEntry> entry(const QString &folder, const QString &name)
    {
        for (const SftpEntry &item : run(m_sftp->listdir(folder)))
            if (item.name == name)
                return item;
        return std::nullopt;
    }

    // Opens for reading, reads the whole file and closes the handle, so each check sees the file
    // as stored on the server.
    QByteArray remoteContent(const QString &path)
    {
        const core::SftpFile file = run(m_sftp->open(path, SftpOpen::read));
        QByteArray content = run(m_sftp->readAll(file));
        run(m_sftp->closeFile(file));
        return content;
    }

    // Opens with exactly the given flags, so callers choose create, truncate or neither; the data
    // goes in at the offset and the handle is closed before returning.
    void writeRemote(const QString &path, const QByteArray &content, int flags, qint64 offset = 0)
    {
        const core::SftpFile file = run(m_sftp->open(path, flags));
        run(m_sftp->write(file, content, offset));
        run(m_sftp->closeFile(file));
    }

    // The fixed seed 7 gives the same bytes on every run, so failures repeat.
    static QByteArray randomBytes(qsizetype size)
    {
        QByteArray bytes(size, '\0');
        QRandomGenerator generator(7);
        // Only size / 4 whole words are filled, so up to three trailing bytes stay zero; for 5 *
        // 1024 * 1024 + 123 bytes, the last 3 are zero.
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }

    // The QFile closes when it leaves scope, so the bytes are flushed before the returned path is
    // used.
    QString writeLocal(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_servers = TestServers::load();
        // Host keys are checked against the known-hosts file supplied by the test servers, with
        // settings kept under the local scratch folder.
        m_service = std::make_unique<SSHService>(
            m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        run(m_service->connect({.host = m_servers->sshHost(),
                                .port = m_servers->sshPort(),
                                .username = m_servers->sshUser(),
                                .password = m_servers->sshPassword()}));
    }

    void init()
    {
        // mktemp creates a uniquely named folder under the remote home and prints its path;
        // trimming drops the newline that follows it.
        m_root = shell(QStringLiteral("mktemp -d \"$HOME/sftp-test.XXXXXX\"")).trimmed();
        // An absolute path shows that mktemp produced a folder, since every remote path and the rm
        // -rf in cleanup build on m_root.
        QVERIFY(m_root.startsWith(QLatin1Char('/')));
        m_sftp = run(m_service->openSftp());
    }

    void cleanup()
    {
        // The client is dropped before its folder is removed, and init then opens a new one.
        m_sftp.reset();
        // Single quotes keep the shell from splitting or expanding the path; the mktemp template
        // itself adds no quotes.
        shell(QStringLiteral("rm -rf '%1'").arg(m_root));
    }

    void listdirReportsEveryEntryWithAttributes()
    {
        // Builds one entry of each kind: a 5-byte file with mode 640 and separately set
        // modification and access times, a folder, a symlink and a FIFO.
        shell(QStringLiteral("cd '%1' && printf 12345 > file && chmod 640 file "
                             "&& touch -m -d @1700000000 file && touch -a -d @1600000000 file "
                             "&& mkdir folder && ln -s file link && mkfifo pipe")
                  .arg(m_root));
        const QList<SftpEntry> entries = run(m_sftp->listdir(m_root));
        QStringList names;
        for (const SftpEntry &item : entries)
            names.append(item.name);
        names.sort();
        // Listings include "." and "..", so a remote folder holding one file lists 3 entries;
        // later tests rely on these counts.
        QCOMPARE(names, (QStringList{".", "..", "file", "folder", "link", "pipe"}));

        const auto file = entry(m_root, QStringLiteral("file"));
        QCOMPARE(file->attributes.size, std::optional<quint64>(5));
        // Shifting off the low 12 bits (permissions plus setuid, setgid and sticky) leaves the
        // POSIX file-type field, which is 8 for a regular file.
        QCOMPARE(*file->attributes.mode >> 12, 8u);
        // Masking with 07777 keeps only the permission and special bits, which must match the
        // chmod 640 above.
        QCOMPARE(*file->attributes.mode & 07777, 0640u);
        QCOMPARE(file->attributes.modificationTime, std::optional<qint64>(1700000000));
        QCOMPARE(file->attributes.accessTime, std::optional<qint64>(1600000000));
        // In the same field a folder gives 4, a symlink 10 and a FIFO 1; the link is reported as
        // itself and not as the file it points to.
        QCOMPARE(*entry(m_root, QStringLiteral("folder"))->attributes.mode >> 12, 4u);
        QCOMPARE(*entry(m_root, QStringLiteral("link"))->attributes.mode >> 12, 10u);
        QCOMPARE(*entry(m_root, QStringLiteral("pipe"))->attributes.mode >> 12, 1u);
    }

    void writesFollowTheOpenFlags_data()
    {
        // Rows with an empty value start with no file; rows with content get it written fresh
        // before the write under test.
        QTest::addColumn<QByteArray>("existing"); // empty: no file before
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("expected");
        const int write = SftpOpen::write;
        QTest::newRow("create new") << QByteArray() << (write | SftpOpen::create)
                                    << QByteArray("fresh") << qint64(0) << QByteArray("fresh");
        QTest::newRow("create and truncate replaces")
            << QByteArray("a much longer text") << (write | SftpOpen::create | SftpOpen::truncate)
            << QByteArray("short") << qint64(0) << QByteArray("short");
        QTest::newRow("create without truncate keeps the tail")
            << QByteArray("0123456789") << (write | SftpOpen::create) << QByteArray("ab")
            << qint64(0) << QByteArray("ab23456789");
        QTest::newRow("write with truncate empties first")
            << QByteArray("0123456789") << (write | SftpOpen::truncate) << QByteArray("xy")
            << qint64(0) << QByteArray("xy");
        QTest::newRow("write at an offset")
            << QByteArray("hello world") << write << QByteArray("WORLD") << qint64(6)
            << QByteArray("hello WORLD");
        QTest::newRow("write past the end") << QByteArray("ab") << write << QByteArray("z")
                                            << qint64(4) << QByteArray("ab\0\0z", 5);
    }

    void writesFollowTheOpenFlags()
    {
        QFETCH(QByteArray, existing);
        QFETCH(int, flags);
        QFETCH(QByteArray, data);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, expected);
        const QString path = remote(QStringLiteral("target"));
        // The existing content is always written with create and truncate, so the file holds
        // exactly those bytes before the row's own flags are used.
        if (!existing.isEmpty())
            writeRemote(path, existing, SftpOpen::write | SftpOpen::create | SftpOpen::truncate);
        writeRemote(path, data, flags, offset);
        QCOMPARE(remoteContent(path), expected);
    }

    void newFileGetsTheGivenPermissions()
    {
        const QString path = remote(QStringLiteral("private"));
        const core::SftpFile file = run(
            m_sftp->open(path, SftpOpen::write | SftpOpen::create | SftpOpen::truncate, 0600u));
        run(m_sftp->write(file, QByteArrayLiteral("secret")));
        run(m_sftp->closeFile(file));
        QCOMPARE(shell(QStringLiteral("stat -c %a '%1'").arg(path)).trimmed(),
                 QStringLiteral("600"));
    }

    // Larger than the reader's requests in flight, so the pipelined reads must come back in order.
    void readAllReturnsAWholeLargeFile()
    {
        // 5 MiB plus 123 bytes leaves a partly filled final request after all the whole ones.
        const QByteArray content = randomBytes(5 * 1024 * 1024 + 123);
        const QString path = remote(QStringLiteral("large"));
        writeRemote(path, content, SftpOpen::write | SftpOpen::create | SftpOpen::truncate);
        // sha256sum prints 64 lowercase hex digits and then a file marker; left(64) keeps the
        // digest, which toHex also writes in lowercase. Checking the server copy first shows
        // whether a mismatch came from writing or from reading.
        QCOMPARE(shell(QStringLiteral("sha256sum < '%1'").arg(path)).left(64).toLatin1(),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        QVERIFY(remoteContent(path) == content);
    }

    void folderOperations()
    {
        run(m_sftp->mkdir(remote(QStringLiteral("made"))));
        QCOMPARE(*entry(m_root, QStringLiteral("made"))->attributes.mode >> 12, 4u);
        run(m_sftp->rename(remote(QStringLiteral("made")), remote(QStringLiteral("renamed"))));
        QVERIFY(!entry(m_root, QStringLiteral("made")));
        QVERIFY(entry(m_root, QStringLiteral("renamed")));
        writeRemote(
            remote(QStringLiteral("renamed/inner")), "x", SftpOpen::write | SftpOpen::create);

        // A folder that still has a file in it must not be removed: the first rmdir has to fail,
        // and only after the inner file is removed does it succeed.
        QVERIFY(!failureOf(m_sftp->rmdir(remote(QStringLiteral("renamed")))).isEmpty());
        run(m_sftp->remove(remote(QStringLiteral("renamed/inner"))));
        run(m_sftp->rmdir(remote(QStringLiteral("renamed"))));
        QVERIFY(!entry(m_root, QStringLiteral("renamed")));
    }

    void refusedOperationsFail_data()
    {
        // A plain number picks the operation in refusedOperationsFail: 0 open, 1 list, 2 remove, 3
        // mkdir, and anything else rename.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open a missing file") << 0 << QStringLiteral("no such file");
        QTest::newRow("list a missing folder") << 1 << QStringLiteral("no such file");
        QTest::newRow("remove a missing file") << 2 << QStringLiteral("no such file");
        QTest::newRow("create an existing folder")
            << 3 << QStringLiteral("Cannot create the folder");
        QTest::newRow("rename a missing file") << 4 << QStringLiteral("no such file");
    }

    void refusedOperationsFail()
    {
        QFETCH(int, operation);
        QFETCH(QString, expected);
        const QString missing = remote(QStringLiteral("missing"));
        QString message;
        switch (operation) {
        case 0:
            message = failureOf(m_sftp->open(missing, SftpOpen::read));
            break;
        case 1:
            message = failureOf(m_sftp->listdir(missing));
            break;
        case 2:
            message = failureOf(m_sftp->remove(missing));
            break;
        case 3:
            // The test folder itself always exists, so mkdir on it must be refused.
            message = failureOf(m_sftp->mkdir(m_root));
            break;
        default:
            message = failureOf(m_sftp->rename(missing, remote(QStringLiteral("other"))));
            break;
        }
        QVERIFY2(message.contains(expected), qPrintable(message));
        // Each message must name the path involved: for mkdir that is m_root itself, and the other
        // cases use paths under m_root.
        QVERIFY2(message.contains(m_root), qPrintable(message));
    }

    void closedClientRefusesEverything()
    {
        run(m_sftp->close());
        // Once close has run, operations fail with this fixed message and do not reach the server.
        QCOMPARE(failureOf(m_sftp->listdir(m_root)), QStringLiteral("The SFTP session is closed"));
        // The local source "none" does not exist, yet the closed-session message is expected, so
        // the closed state is reported before the local file is read.
        QCOMPARE(failureOf(m_sftp->upload(m_dir.filePath(QStringLiteral("none")),
                                          remote(QStringLiteral("x")))),
                 QStringLiteral("The SFTP session is closed"));
    }

    // Sizes around the piece a request carries, up and back down: the server holds exactly the
    // bytes sent, the copy that comes back is identical, and no temporary file stays behind.
    void roundTripIsByteIdentical_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        // 32768 is the piece size; these rows cover one short, exact and one over, so the last
        // piece is partial, full, or a single byte.
        QTest::newRow("a byte short of a piece") << qint64(32767);
        QTest::newRow("one piece") << qint64(32768);
        QTest::newRow("a byte over a piece") << qint64(32769);
        QTest::newRow("a few megabytes") << qint64(5 * 1024 * 1024 + 3);
        // Large enough to be read in ranges side by side.
        QTest::newRow("a dozen megabytes") << qint64(12 * 1024 * 1024 + 3);
    }

    void roundTripIsByteIdentical()
    {
        QFETCH(qint64, size);
        const QByteArray content = randomBytes(size);
        const QString target = remote(QStringLiteral("round"));
        run(m_sftp->upload(writeLocal(QStringLiteral("source"), content), target));
        QCOMPARE(shell(QStringLiteral("sha256sum < '%1'").arg(target)).left(64).toLatin1(),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        // Three entries are ".", ".." and "round", so any leftover temporary file from the upload
        // would make the count wrong.
        QCOMPARE(run(m_sftp->listdir(m_root)).size(), 3);
        const QString back = m_dir.filePath(QStringLiteral("back"));
        run(m_sftp->download(target, back));
        QVERIFY(readFile(back) == content);
    }

    // Several times the memory bound of a transfer, up and back down, byte for byte.
    void streamedRoundTripKeepsEveryByte()
    {
        // The size is tied to the client's own bound, so the transfer cannot fit in memory at once
        // whatever that bound is; the extra 4321 bytes leave a partial tail.
        const QByteArray content = randomBytes(3 * SftpClient::transferMemoryBound() + 4321);
        const QString source = writeLocal(QStringLiteral("source"), content);
        const QString target = remote(QStringLiteral("streamed"));
        QList<qint64> progress;
        // The callback checks on every report that the total is the full local size.
        run(m_sftp->upload(source, target, [&](qint64 done, qint64 total) {
            QCOMPARE(total, qint64(content.size()));
            progress.append(done);
        }));
        // More than two reports show progress came in steps and not only at the start and end; the
        // sorted check allows equal values but never a drop.
        QVERIFY(progress.size() > 2);
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        QCOMPARE(progress.last(), qint64(content.size()));
        QCOMPARE(shell(QStringLiteral("sha256sum < '%1'").arg(target)).left(64).toLatin1(),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());

        const QString back = m_dir.filePath(QStringLiteral("back"));
        progress.clear();
        // The download's total is not checked, only the running count and its final value.
        run(m_sftp->download(target, back, [&](qint64 done, qint64) { progress.append(done); }));
        QVERIFY(progress.size() > 2);
        QCOMPARE(progress.last(), qint64(content.size()));
        QVERIFY(readFile(back) == content);
    }

    // Pieces go out whole and in order, so every report but the last is a whole number of them;
    // a shorter file than the one already there leaves none of the old bytes behind.
    void uploadSendsEveryByteAndReportsProgress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("a little over twice the piece size") << qint64(2 * 32768 + 5);
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("several progress steps") << qint64(3 * 1024 * 1024 + 5);
    }

    void uploadSendsEveryByteAndReportsProgress()
    {
        QFETCH(qint64, size);
        const QByteArray content = randomBytes(size);
        const QString target = remote(QStringLiteral("uploaded"));
        // The target already holds 4 MiB of 'o', more than any row uploads, so a leftover tail
        // would make the content comparison fail.
        writeRemote(target,
                    QByteArray(4 * 1024 * 1024, 'o'),
                    SftpOpen::write | SftpOpen::create | SftpOpen::truncate);
        const QString source = writeLocal(QStringLiteral("source"), content);
        QList<qint64> done;
        QList<qint64> totals;
        run(m_sftp->upload(source, target, [&](qint64 sent, qint64 total) {
            done.append(sent);
            totals.append(total);
        }));
        QVERIFY(remoteContent(target) == content);
        QVERIFY(!done.isEmpty());
        QCOMPARE(done.last(), size);
        QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
        // Every report except the last is a whole number of pieces: for 2 * 32768 + 5 = 65541
        // bytes the reports are 32768, 65536 and 65541.
        for (qsizetype i = 0; i + 1 < done.size(); ++i)
            QVERIFY2(done[i] % 32768 == 0, qPrintable(QString::number(done[i])));
        // Every piece is reported as it goes out, however small the file.
        for (qint64 boundary = 32768; boundary < size; boundary += 32768)
            QVERIFY2(done.contains(boundary), qPrintable(QString::number(boundary)));
        // Every report carries the same total, the size of the local file; for the empty row the
        // only report is 0 of 0.
        QCOMPARE(totals, QList<qint64>(done.size(), size));
        // Above 2 MiB, more than two reports are required, so progress is not just first and last.
        if (size > 2 * 1024 * 1024)
            QVERIFY(done.size() > 2);
    }

    // Nothing on the server changes, least of all a file of the target's name, when the upload
    // cannot even begin.
    void uploadThatCannotBeginChangesNothing_data()
    {
        // Sources and targets are relative names here and are turned into full paths inside the
        // test.
        QTest::addColumn<QString>("source"); // under the local temporary folder
        QTest::addColumn<QString>("target"); // under the remote test folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("no local file") << QStringLiteral("absent") << QStringLiteral("kept")
                                       << QStringLiteral("Cannot read <source>: ");
        QTest::newRow("local folder") << QStringLiteral("folder") << QStringLiteral("kept")
                                      << QStringLiteral("Cannot read <source>: ");
        QTest::newRow("no remote folder")
            << QStringLiteral("data") << QStringLiteral("missing/kept")
            << QStringLiteral("Cannot create a temporary file in <root>/missing: no such file or "
                              "directory");
    }

    void uploadThatCannotBeginChangesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // The setup is the same for every row: a local folder for the "local folder" row, the
        // local file "data", and a remote "kept" with known content.
        QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
        writeLocal(QStringLiteral("data"), QByteArrayLiteral("new bytes"));
        writeRemote(remote(QStringLiteral("kept")),
                    QByteArrayLiteral("the server's own copy"),
                    SftpOpen::write | SftpOpen::create | SftpOpen::truncate);
        const QString message = failureOf(m_sftp->upload(m_dir.filePath(source), remote(target)));
        // The placeholders are filled with this run's real paths before the prefix is compared.
        expected.replace(QStringLiteral("<source>"), m_dir.filePath(source));
        expected.replace(QStringLiteral("<root>"), m_root);
        QVERIFY2(message.startsWith(expected), qPrintable(message));
        // The existing "kept" must still be there with its own content, and no "missing" folder
        // may appear.
        QVERIFY(entry(m_root, QStringLiteral("kept")));
        QCOMPARE(remoteContent(remote(QStringLiteral("kept"))),
                 QByteArrayLiteral("the server's own copy"));
        QVERIFY(!entry(m_root, QStringLiteral("missing")));
    }

    // The target's bits stay when it is replaced; a new file takes the local file's.
    void uploadKeepsPermissionBits_data()
    {
        // An empty value means there is no target before the upload; otherwise it gives the octal
        // mode the target gets first.
        QTest::addColumn<QString>("existing"); // the target's bits before, or none
        QTest::addColumn<int>("local");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new private file") << QString() << 0600 << QStringLiteral("600");
        QTest::newRow("new script") << QString() << 0755 << QStringLiteral("755");
        // When a file is replaced, the mode it had wins over the local file's: 0644 locally over a
        // 600 target still gives 600.
        QTest::newRow("replaced private file")
            << QStringLiteral("600") << 0644 << QStringLiteral("600");
        QTest::newRow("replaced group file")
            << QStringLiteral("664") << 0600 << QStringLiteral("664");
    }

    void uploadKeepsPermissionBits()
    {
        QFETCH(QString, existing);
        QFETCH(int, local);
        QFETCH(QString, expected);
        const QString target = remote(QStringLiteral("target"));
        if (!existing.isEmpty())
            shell(QStringLiteral("printf old > '%1' && chmod %2 '%1'").arg(target, existing));
        const QString source = writeLocal(QStringLiteral("bits"), QByteArrayLiteral("new"));
        // The local mode is set directly with chmod so the row's bits are exact; the result 0
        // means the call succeeded.
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(local)), 0);
        run(m_sftp->upload(source, target));
        QCOMPARE(remoteContent(target), QByteArrayLiteral("new"));
        QCOMPARE(shell(QStringLiteral("stat -c %a '%1'").arg(target)).trimmed(), expected);
        // ".", ".." and the target make 3, so no temporary file is left beside the target.
        QCOMPARE(run(m_sftp->listdir(m_root)).size(), 3);
    }

    // Replacing never loses the file in place: done, or not done at all.
    void replaceSwapsInTheNewFile()
    {
        writeRemote(remote(QStringLiteral("old")), "old", SftpOpen::write | SftpOpen::create);
        writeRemote(remote(QStringLiteral("new")), "new", SftpOpen::write | SftpOpen::create);
        // replace(source, target) moves "new" over "old": "old" then holds "new" and the source
        // name is gone.
        run(m_sftp->replace(remote(QStringLiteral("new")), remote(QStringLiteral("old"))));
        QCOMPARE(remoteContent(remote(QStringLiteral("old"))), QByteArrayLiteral("new"));
        QVERIFY(!entry(m_root, QStringLiteral("new")));

        // A missing source must fail and leave the target as it was, still holding "new".
        const QString message = failureOf(
            m_sftp->replace(remote(QStringLiteral("missing")), remote(QStringLiteral("old"))));
        QVERIFY2(message.startsWith(QStringLiteral("Cannot replace ")), qPrintable(message));
        QCOMPARE(remoteContent(remote(QStringLiteral("old"))), QByteArrayLiteral("new"));
        // ".", ".." and "old" make 3, so the failed replace left no extra file behind.
        QCOMPARE(run(m_sftp->listdir(m_root)).size(), 3);

        // Replacing onto a name that does not yet exist works like a move.
        run(m_sftp->replace(remote(QStringLiteral("old")), remote(QStringLiteral("fresh"))));
        QCOMPARE(remoteContent(remote(QStringLiteral("fresh"))), QByteArrayLiteral("new"));
    }

    void statAndLinks()
    {
        shell(QStringLiteral("cd '%1' && printf 1234 > file && ln -s file one && ln -s one two "
                             "&& ln -s nowhere dangling && mkdir sub && ln -s ../file sub/up")
                  .arg(m_root));
        // stat follows the whole chain two -> one -> file, so the size is that of the 4 bytes
        // "1234".
        QCOMPARE(run(m_sftp->stat(remote(QStringLiteral("two"))))->size, std::optional<quint64>(4));
        // A dangling link and a missing path both give an empty result and not a failure.
        QVERIFY(!run(m_sftp->stat(remote(QStringLiteral("dangling")))));
        QVERIFY(!run(m_sftp->stat(remote(QStringLiteral("absent")))));
        QCOMPARE(run(m_sftp->resolveLinks(remote(QStringLiteral("two")))),
                 remote(QStringLiteral("file")));
        // The link text is joined to the link's own folder without normalising, so "../file" from
        // sub gives sub/../file.
        QCOMPARE(run(m_sftp->resolveLinks(remote(QStringLiteral("sub/up")))),
                 remote(QStringLiteral("sub/../file")));
        // The target is resolved even though it does not exist.
        QCOMPARE(run(m_sftp->resolveLinks(remote(QStringLiteral("dangling")))),
                 remote(QStringLiteral("nowhere")));
        QCOMPARE(run(m_sftp->resolveLinks(remote(QStringLiteral("file")))),
                 remote(QStringLiteral("file")));
        const auto link = entry(m_root, QStringLiteral("two"));
        // linkTarget holds only the link's own text, "one", and not the end of the chain; linked
        // holds the attributes of the final target, here a regular file.
        QCOMPARE(link->linkTarget, QStringLiteral("one"));
        QCOMPARE(*link->linked->mode >> 12, 8u);
        // A dangling link has no linked attributes; a plain file has no link text.
        QVERIFY(!entry(m_root, QStringLiteral("dangling"))->linked);
        QVERIFY(entry(m_root, QStringLiteral("file"))->linkTarget.isEmpty());
    }

    void transferStoppedBeforeItStartsTouchesNothing()
    {
        const QString local = writeLocal(QStringLiteral("local"), QByteArrayLiteral("data"));
        std::stop_source stop;
        // The stop is requested before either transfer is called, so neither one may create its
        // target.
        stop.request_stop();
        QCOMPARE(
            failureOf(m_sftp->upload(local, remote(QStringLiteral("up")), {}, stop.get_token())),
            QStringLiteral("Transfer cancelled"));
        QVERIFY(!entry(m_root, QStringLiteral("up")));
        const QString down = m_dir.filePath(QStringLiteral("down"));
        QCOMPARE(
            failureOf(m_sftp->download(remote(QStringLiteral("x")), down, {}, stop.get_token())),
            QStringLiteral("Transfer cancelled"));
        QVERIFY(!QFile::exists(down));
    }

    // The local end is a pipe the test feeds (or drains) itself, so the stop request lands
    // while the transfer is provably half done.
    void transferStoppedHalfwayRemovesItsTarget_data()
    {
        QTest::addColumn<bool>("download");
        QTest::newRow("upload") << false;
        QTest::newRow("download") << true;
    }

    void transferStoppedHalfwayRemovesItsTarget()
    {
        QFETCH(bool, download);
        ::signal(SIGPIPE, SIG_IGN);
        const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
        // A FIFO may be left from the previous row, and mkfifo fails when the name already exists.
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString target = remote(QStringLiteral("halfway"));
        // 8 MiB is far more than the 1 MiB the test reads before it stops the transfer, so the
        // download cannot finish first.
        if (download)
            writeRemote(target, randomBytes(8 * 1024 * 1024), SftpOpen::write | SftpOpen::create);

        std::stop_source stop;
        // Opening a FIFO blocks until its other end is open, so the transfer is started before the
        // test opens its own end below.
        auto transfer = download ? m_sftp->download(target, pipe, {}, stop.get_token())
                                 : m_sftp->upload(pipe, target, {}, stop.get_token());
        QFile local(pipe);
        QVERIFY(local.open(download ? QIODevice::ReadOnly : QIODevice::WriteOnly));
        const QByteArray piece(256 * 1024, 'p');
        // Four pieces of 256 KiB pass through the pipe before the stop, so the transfer is
        // provably under way.
        for (int i = 0; i < 4; ++i) {
            if (download)
                QVERIFY(local.read(piece.size()).size() > 0);
            else
                QCOMPARE(local.write(piece), piece.size());
        }
        stop.request_stop();
        // One more piece lets the blocked transfer move on and see the request.
        if (download) {
            // Reads until the transfer closes its end, which shows up as an empty read.
            while (local.read(piece.size()).size() > 0) {
            }
        } else {
            // Closing after the last piece gives the transfer an end of input even if it reads on.
            local.write(piece);
            local.close();
        }
        QCOMPARE(failureOf(std::move(transfer)), QStringLiteral("Transfer cancelled"));
        if (download) {
            // For a download the local target is the FIFO's path, and it must be removed.
            QVERIFY(!QFile::exists(pipe));
        } else {
            QVERIFY(!entry(m_root, QStringLiteral("halfway")));
            // Not even the upload's temporary file stays.
            QCOMPARE(run(m_sftp->listdir(m_root)).size(), 2);
        }
    }

    void downloadOfAMissingFileLeavesNothing()
    {
        const QString local = m_dir.filePath(QStringLiteral("never"));
        // A download that fails on the remote side must not create the local file.
        const QString message
            = failureOf(m_sftp->download(remote(QStringLiteral("missing")), local));
        QVERIFY2(message.contains(QStringLiteral("no such file")), qPrintable(message));
        QVERIFY(!QFile::exists(local));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshSftp)
#include "tst_ssh_sftp.moc"
