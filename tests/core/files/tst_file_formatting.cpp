// How directory entries become file items and how they are shown: sizes, permissions, order,
// paths and breadcrumbs, relative dates and file kinds.
#include "core/app/failure.h"
#include "core/files/file_item.h"
#include "core/files/file_kind.h"
#include "core/files/relative_date.h"
#include "core/ssh/remote_path.h"
#include "support/category_log.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QTest>

using namespace corvane::core;

namespace {

// These are the file-type values of a mode, the field masked by 0170000 in entryFields. Each row
// ORs its permission bits into one of them.
constexpr quint32 regular = 0100000;
constexpr quint32 directory = 0040000;
constexpr quint32 linkType = 0120000;

// Builds an entry with only a name, a mode and a size. An empty optional leaves that attribute
// absent, as a server may send it.
SftpEntry entry(const QString &name, std::optional<quint32> mode, std::optional<quint64> size = {})
{
    SftpEntry e;
    e.name = name;
    e.attributes.mode = mode;
    e.attributes.size = size;
    return e;
}

SftpEntry
linkEntry(const QString &name, const QString &target, std::optional<SftpAttributes> linked)
{
    // A link's own size is the UTF-8 length of its target. For "release" that is 7, the size the
    // dangling row expects to fall back to.
    SftpEntry e = entry(name, linkType | 0777, quint64(target.toUtf8().size()));
    e.linkTarget = target;
    e.linked = linked;
    return e;
}

// Builds the attributes of what a link leads to. The default time is the one linkFields checks
// whenever attributes are given.
SftpAttributes attributes(quint32 mode, quint64 size, qint64 modified = 1700000000)
{
    SftpAttributes a;
    a.mode = mode;
    a.size = size;
    a.modificationTime = modified;
    return a;
}

// Keeps only the names, so that the listing order can be compared with a plain string list.
QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &item : items)
        result << item.name;
    return result;
}

} // namespace

// Lets QTest data columns hold these types.
Q_DECLARE_METATYPE(FileKind)
Q_DECLARE_METATYPE(std::optional<SftpAttributes>)

class TestFileFormatting final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each unit is 1024 times the one below, shown with one decimal. A value stays in the smaller
    // unit until it reaches the next power of 1024. For example, 1048575 bytes is 1023.999 KB,
    // which rounds to "1024.0 KB" instead of moving on to MB. GB is the largest unit, so 5 TiB
    // shows as "5120.0 GB".
    void sizeFormatted_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("1023 bytes") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("1024 bytes") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::newRow("1536 bytes") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("just under 1 MiB") << qint64(1048575) << QStringLiteral("1024.0 KB");
        QTest::newRow("1 MiB") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::newRow("just under 1 GiB") << qint64(1073741823) << QStringLiteral("1024.0 MB");
        QTest::newRow("1 GiB") << qint64(1073741824) << QStringLiteral("1.0 GB");
        QTest::newRow("5 TiB in GB")
            << qint64(5) * 1024 * 1073741824 << QStringLiteral("5120.0 GB");
    }

    void sizeFormatted()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        // Only the size is set, because sizeFormatted is expected to depend on nothing else.
        FileItem item;
        item.size = bytes;
        QCOMPARE(item.sizeFormatted(), expected);
    }

    // Permissions are the mode's low bits written in octal and padded to at least three digits. A
    // fourth digit appears only when a bit above 0777 is set, as in 01777 or 04755.
    void entryFields_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("permissions");
        QTest::newRow("regular file 644") << (regular | 0644) << false << QStringLiteral("644");
        QTest::newRow("directory 755") << (directory | 0755) << true << QStringLiteral("755");
        QTest::newRow("sticky directory 1777")
            << (directory | 01777) << true << QStringLiteral("1777");
        QTest::newRow("setuid file 4755") << (regular | 04755) << false << QStringLiteral("4755");
        QTest::newRow("no bits pads to three digits") << regular << false << QStringLiteral("000");
        QTest::newRow("file 007 keeps its zeros")
            << (regular | 07) << false << QStringLiteral("007");
        // A link that was not followed carries only its own type, so it counts as neither a folder
        // nor a regular file.
        QTest::newRow("link that could not be followed is not a directory")
            << (linkType | 0777) << false << QStringLiteral("777");
    }

    void entryFields()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, isDirectory);
        QFETCH(QString, permissions);
        // The last argument is the fallback time. It plays no part here, since each row only
        // checks mode, size and path.
        const FileItem item = FileItem::fromEntry(
            QStringLiteral("/etc"), entry(QStringLiteral("hosts"), mode, 42), {});
        QCOMPARE(item.isDirectory, isDirectory);
        // Whether an entry is a regular file comes from the type field alone, so the link row
        // yields false here as well.
        QCOMPARE(item.isRegularFile, (mode & 0170000) == regular);
        QCOMPARE(item.permissions, permissions);
        QCOMPARE(item.size, qint64(42));
        QCOMPARE(item.path, QStringLiteral("/etc/hosts"));
    }

    // A link shows as a link, and as what it leads to: a folder opens as one, a file can be
    // edited at its own size, and one leading nowhere is marked broken.
    void linkFields_data()
    {
        // linked holds the attributes of what the link leads to. It is empty when the link could
        // not be followed.
        QTest::addColumn<std::optional<SftpAttributes>>("linked");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<bool>("isRegularFile");
        QTest::addColumn<bool>("isBrokenLink");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("permissions");
        QTest::newRow("to a folder") << std::optional(attributes(directory | 0750, 4096)) << true
                                     << false << false << qint64(4096) << QStringLiteral("750");
        QTest::newRow("to a file") << std::optional(attributes(regular | 0600, 123456)) << false
                                   << true << false << qint64(123456) << QStringLiteral("600");
        // A type that is neither folder nor regular file leaves both flags false, but the item
        // still takes the size and permissions of what the link leads to.
        QTest::newRow("to a named pipe") << std::optional(attributes(0010000 | 0644, 0)) << false
                                         << false << false << qint64(0) << QStringLiteral("644");
        // With nothing followed, the size and permissions fall back to the link's own entry: 7
        // bytes from "release", and 777.
        QTest::newRow("dangling") << std::optional<SftpAttributes>() << false << false << true
                                  << qint64(7) << QStringLiteral("777");
    }

    void linkFields()
    {
        QFETCH(std::optional<SftpAttributes>, linked);
        QFETCH(bool, isDirectory);
        QFETCH(bool, isRegularFile);
        QFETCH(bool, isBrokenLink);
        QFETCH(qint64, size);
        QFETCH(QString, permissions);
        const FileItem item = FileItem::fromEntry(
            QStringLiteral("/srv"),
            linkEntry(QStringLiteral("current"), QStringLiteral("release"), linked),
            {});
        QVERIFY(item.isSymlink);
        QCOMPARE(item.linkTarget, QStringLiteral("release"));
        QCOMPARE(item.path, QStringLiteral("/srv/current"));
        QCOMPARE(item.isDirectory, isDirectory);
        QCOMPARE(item.isRegularFile, isRegularFile);
        QCOMPARE(item.isBrokenLink, isBrokenLink);
        QCOMPARE(item.size, size);
        QCOMPARE(item.permissions, permissions);
        // Only a followed link has a time to check, since the dangling row has no attributes to
        // take it from.
        if (linked)
            QCOMPARE(item.modified, QDateTime::fromSecsSinceEpoch(1700000000));

        // An ordinary entry next to the link carries none of the link fields.
        const FileItem plain = FileItem::fromEntry(
            QStringLiteral("/srv"), entry(QStringLiteral("release"), regular | 0644, 1), {});
        QVERIFY(!plain.isSymlink && !plain.isBrokenLink && plain.linkTarget.isEmpty());
    }

    void missingAttributes()
    {
        // now is the time an item takes when its entry has no modification time.
        const QDateTime now = QDateTime::currentDateTime();
        SftpEntry withTime = entry(QStringLiteral("a"), regular | 0600);
        withTime.attributes.modificationTime = 1700000000;
        const FileItem dated = FileItem::fromEntry(QStringLiteral("/"), withTime, now);
        QCOMPARE(dated.modified, QDateTime::fromSecsSinceEpoch(1700000000));
        // Seconds from the server become a QDateTime in local time.
        QCOMPARE(dated.modified.timeSpec(), Qt::LocalTime);

        const FileItem undated
            = FileItem::fromEntry(QStringLiteral("/"), entry(QStringLiteral("b"), regular), now);
        QCOMPARE(undated.modified, now);
        // An entry without a size is read as size zero.
        QCOMPARE(undated.size, qint64(0));

        const QList<SftpEntry> entries{entry(QStringLiteral("fine"), regular | 0644),
                                       entry(QStringLiteral("odd"), std::nullopt)};
        // One entry without a mode makes the whole listing throw, rather than dropping just that
        // entry.
        QVERIFY_THROWS_EXCEPTION(Failure, FileItem::listing(QStringLiteral("/"), entries, now));
    }

    // Each row lists entries in server order and expects the listing's order and joined paths. "."
    // and ".." never appear, and folders come before files.
    void listingOrderAndPaths_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QList<SftpEntry>>("entries");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("directories first, then case-insensitive names")
            << QStringLiteral("/srv")
            << QList<SftpEntry>{entry(QStringLiteral("b.txt"), regular | 0644),
                                entry(QStringLiteral("."), directory | 0755),
                                entry(QStringLiteral("A"), directory | 0755),
                                entry(QStringLiteral(".."), directory | 0755),
                                entry(QStringLiteral("a.txt"), regular | 0644)}
            << QStringList{QStringLiteral("A"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}
            << QStringList{QStringLiteral("/srv/A"),
                           QStringLiteral("/srv/a.txt"),
                           QStringLiteral("/srv/b.txt")};
        QTest::newRow("root joins without a double slash")
            << QStringLiteral("/")
            << QList<SftpEntry>{entry(QStringLiteral("etc"), directory | 0755),
                                entry(QStringLiteral("bin"), directory | 0755)}
            << QStringList{QStringLiteral("bin"), QStringLiteral("etc")}
            << QStringList{QStringLiteral("/bin"), QStringLiteral("/etc")};
        // A link sorts with the folders only when it leads to one. A link to a file and a dangling
        // link both sort with the files. Within each group, names compare without regard to case:
        // "Alpha", then "conf", then "gone".
        QTest::newRow("links to folders sort with the folders, other links with the files")
            << QStringLiteral("/")
            << QList<SftpEntry>{linkEntry(QStringLiteral("lib"),
                                          QStringLiteral("usr/lib"),
                                          attributes(directory | 0755, 4096)),
                                linkEntry(QStringLiteral("gone"), QStringLiteral("nowhere"), {}),
                                entry(QStringLiteral("zeta"), directory | 0755),
                                linkEntry(QStringLiteral("conf"),
                                          QStringLiteral("/etc/app.conf"),
                                          attributes(regular | 0644, 10)),
                                entry(QStringLiteral("Alpha"), regular | 0644)}
            << QStringList{QStringLiteral("lib"),
                           QStringLiteral("zeta"),
                           QStringLiteral("Alpha"),
                           QStringLiteral("conf"),
                           QStringLiteral("gone")}
            << QStringList{QStringLiteral("/lib"),
                           QStringLiteral("/zeta"),
                           QStringLiteral("/Alpha"),
                           QStringLiteral("/conf"),
                           QStringLiteral("/gone")};
        // Names are lower-cased and then compared by UTF-16 code unit. Digits come first, then
        // "_", then letters, and "á" comes last. On raw code units "Zed" would sort before "_x",
        // but lower-cased "zed" sorts after it, and "ábc" does not sort next to the plain "a"
        // names.
        QTest::newRow("lower-cased names compare by code unit")
            << QStringLiteral("/d")
            << QList<SftpEntry>{entry(QStringLiteral("_x"), regular),
                                entry(QStringLiteral("Zed"), regular),
                                entry(QStringLiteral("ábc"), regular),
                                entry(QStringLiteral("10"), regular)}
            << QStringList{QStringLiteral("10"),
                           QStringLiteral("_x"),
                           QStringLiteral("Zed"),
                           QStringLiteral("ábc")}
            << QStringList{QStringLiteral("/d/10"),
                           QStringLiteral("/d/_x"),
                           QStringLiteral("/d/Zed"),
                           QStringLiteral("/d/ábc")};
    }

    void listingOrderAndPaths()
    {
        QFETCH(QString, directory);
        QFETCH(QList<SftpEntry>, entries);
        QFETCH(QStringList, order);
        QFETCH(QStringList, paths);
        const QList<FileItem> items
            = FileItem::listing(directory, entries, QDateTime::currentDateTime());
        QCOMPARE(names(items), order);
        QStringList itemPaths;
        for (const FileItem &item : items)
            itemPaths << item.path;
        QCOMPARE(itemPaths, paths);
    }

    // A server's name with a "/" would name a path elsewhere (a download's save dialog would
    // open there, a recursive delete would walk there): such entries are not listed at all.
    void listingLeavesOutNamesThatAreNoEntryNames()
    {
        // The test reads back what is written to this logging category, so that each left-out
        // entry can be counted.
        corvane::test::CategoryLog log("corvane.files.listing");
        const QList<SftpEntry> entries{
            entry(QStringLiteral("good.txt"), regular | 0644),
            entry(QStringLiteral("/home/u/.config/autostart/x.desktop"), regular | 0644),
            entry(QStringLiteral("../escape"), directory | 0755),
            entry(QStringLiteral("a/"), regular | 0644),
            entry(QString::fromUtf16(u"nul\0.txt", 8), regular | 0644),
            entry(QString(), regular | 0644),
        };
        const QList<FileItem> items
            = FileItem::listing(QStringLiteral("/tmp"), entries, QDateTime::currentDateTime());
        // Five entries are dropped: an absolute path, a climbing path, a trailing slash, a name
        // holding a NUL, and an empty name.
        QCOMPARE(names(items), QStringList{QStringLiteral("good.txt")});
        // The test expects one log line per dropped entry, in input order. The first line names
        // the absolute path, and the fourth names the NUL entry.
        QCOMPARE(log.lines().size(), 5);
        QVERIFY2(log.lines().at(0).contains(QStringLiteral("/home/u/.config/autostart/x.desktop")),
                 qPrintable(log.lines().join(u'\n')));
        // In the log the NUL is written as a backslash followed by 0.
        QVERIFY(log.lines().at(3).contains(QStringLiteral("nul\\0.txt")));
    }

    // isEntryName says whether a name can stand as one entry of a folder. saveName keeps what
    // follows the last "/" and drops NULs. When nothing usable remains, as with "dir/" or "..", it
    // falls back to "download".
    void saveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("entryName");
        QTest::addColumn<QString>("saveName");
        QTest::newRow("plain") << QStringLiteral("report.pdf") << true
                               << QStringLiteral("report.pdf");
        QTest::newRow("hidden file")
            << QStringLiteral(".bashrc") << true << QStringLiteral(".bashrc");
        QTest::newRow("absolute path") << QStringLiteral("/home/u/.config/autostart/x.desktop")
                                       << false << QStringLiteral("x.desktop");
        QTest::newRow("climbing path") << QStringLiteral("../../.ssh/authorized_keys") << false
                                       << QStringLiteral("authorized_keys");
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << false << QStringLiteral("ab");
        QTest::newRow("trailing slash")
            << QStringLiteral("dir/") << false << QStringLiteral("download");
        QTest::newRow("dot-dot") << QStringLiteral("..") << false << QStringLiteral("download");
        // A backslash is not a separator here, so the name passes both checks unchanged.
        QTest::newRow("backslash is a name character")
            << QStringLiteral("a\\b") << true << QStringLiteral("a\\b");
    }

    void saveNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, entryName);
        QFETCH(QString, saveName);
        QCOMPARE(FileItem::isEntryName(name), entryName);
        QCOMPARE(FileItem::saveName(name), saveName);
    }

    // The trail runs from the root down to the path itself, one entry per ancestor. The parent of
    // the root is the root.
    void breadcrumbs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("trail");
        QTest::addColumn<QString>("parent");
        QTest::newRow("root") << QStringLiteral("/") << QStringList{QStringLiteral("/")}
                              << QStringLiteral("/");
        QTest::newRow("one level")
            << QStringLiteral("/home") << QStringList{QStringLiteral("/"), QStringLiteral("/home")}
            << QStringLiteral("/");
        QTest::newRow("/var/log/nginx") << QStringLiteral("/var/log/nginx")
                                        << QStringList{QStringLiteral("/"),
                                                       QStringLiteral("/var"),
                                                       QStringLiteral("/var/log"),
                                                       QStringLiteral("/var/log/nginx")}
                                        << QStringLiteral("/var/log");
    }

    void breadcrumbs()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, trail);
        QFETCH(QString, parent);
        QCOMPARE(RemotePath::breadcrumbs(path), trail);
        QCOMPARE(RemotePath::parent(path), parent);
    }

    // An absolute target is taken as it is. A relative target is joined to the link's folder, and
    // ".." is kept as written, not collapsed.
    void linkDestinations_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("destination");
        QTest::newRow("absolute") << QStringLiteral("/srv/app/current")
                                  << QStringLiteral("/srv/releases/7")
                                  << QStringLiteral("/srv/releases/7");
        QTest::newRow("relative, beside the link")
            << QStringLiteral("/etc/nginx/site") << QStringLiteral("site.conf")
            << QStringLiteral("/etc/nginx/site.conf");
        QTest::newRow("relative, upwards")
            << QStringLiteral("/srv/app/current") << QStringLiteral("../releases/7")
            << QStringLiteral("/srv/app/../releases/7");
        // Under the root the join gives "/v2", not "//v2".
        QTest::newRow("under the root")
            << QStringLiteral("/latest") << QStringLiteral("v2") << QStringLiteral("/v2");
    }

    void linkDestinations()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, destination);
        QCOMPARE(RemotePath::linkDestination(link, target), destination);
    }

    void temporaryNamesStayBesideAndHidden()
    {
        const QString first = RemotePath::temporaryBeside(QStringLiteral("/etc/hosts"));
        const QString second = RemotePath::temporaryBeside(QStringLiteral("/etc/hosts"));
        // A temporary name is the original's name with a leading dot, eight lowercase hex digits
        // and ".part", in the same folder.
        const QRegularExpression form(QStringLiteral("^/etc/\\.hosts\\.[0-9a-f]{8}\\.part$"));
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
        // Two saves of one file at once must not write into each other's temporary file.
        QVERIFY(first != second);
        // Beside a file directly under the root, the name still joins with a single slash.
        QCOMPARE(RemotePath::temporaryBeside(QStringLiteral("/motd")).left(7),
                 QStringLiteral("/.motd."));
    }

    // Each unit is rounded down: 59 seconds is still "Just now", 3599 seconds is "59m ago", 23h59m
    // is "23h ago", and 7 days 23 hours is "7d ago".
    void relativeDates_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        constexpr qint64 hour = 3600;
        constexpr qint64 day = 24 * hour;
        QTest::newRow("30 seconds") << qint64(30) << QStringLiteral("Just now");
        QTest::newRow("59 seconds") << qint64(59) << QStringLiteral("Just now");
        // Any time after now, near or far, shows as "Just now" instead of a negative age.
        QTest::newRow("in the future") << qint64(-5 * hour) << QStringLiteral("Just now");
        QTest::newRow("in the far future") << qint64(-30 * day) << QStringLiteral("Just now");
        QTest::newRow("1 minute") << qint64(60) << QStringLiteral("1m ago");
        QTest::newRow("59 minutes 59 seconds") << qint64(hour - 1) << QStringLiteral("59m ago");
        QTest::newRow("1 hour") << hour << QStringLiteral("1h ago");
        QTest::newRow("23 hours 59 minutes") << qint64(day - 60) << QStringLiteral("23h ago");
        QTest::newRow("1 day") << day << QStringLiteral("1d ago");
        QTest::newRow("7 days 23 hours") << qint64(7 * day + 23 * hour) << QStringLiteral("7d ago");
    }

    void relativeDates()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // A fixed now keeps the rows independent of the real clock.
        const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
        QCOMPARE(relativeDate(now.addSecs(-secondsAgo), now), expected);
    }

    // More than a week back, the date is shown as month/day/year without leading zeros. Eight days
    // before 15 March 2024 gives "3/7/2024".
    void olderThanAWeekShowsTheDate()
    {
        const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
        QCOMPARE(relativeDate(now.addDays(-8), now), QStringLiteral("3/7/2024"));
        QCOMPARE(relativeDate(QDateTime(QDate(2023, 11, 20), QTime(9, 5)), now),
                 QStringLiteral("11/20/2023"));
    }

    // Only the text after the last dot counts, in any letter case, so "archive.tar.gz" is judged
    // by "gz" alone and "backup.tar" by "tar". A name without a dot is taken whole, as "txt"
    // shows. A trailing dot and ".bashrc" both come out generic.
    void fileKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileKind>("kind");
        QTest::newRow("Makefile") << QStringLiteral("Makefile") << FileKind::generic;
        QTest::newRow("archive.tar.gz") << QStringLiteral("archive.tar.gz") << FileKind::generic;
        QTest::newRow("REPORT.PDF") << QStringLiteral("REPORT.PDF") << FileKind::document;
        QTest::newRow("backup.tar") << QStringLiteral("backup.tar") << FileKind::archive;
        QTest::newRow("photo.JPeG") << QStringLiteral("photo.JPeG") << FileKind::image;
        QTest::newRow("song.wav") << QStringLiteral("song.wav") << FileKind::audio;
        QTest::newRow("clip.avi") << QStringLiteral("clip.avi") << FileKind::video;
        QTest::newRow("main.py") << QStringLiteral("main.py") << FileKind::sourceCode;
        QTest::newRow("data.json") << QStringLiteral("data.json") << FileKind::structuredData;
        QTest::newRow("compose.yml") << QStringLiteral("compose.yml") << FileKind::configuration;
        QTest::newRow("name without dot that is an extension")
            << QStringLiteral("txt") << FileKind::document;
        QTest::newRow("trailing dot") << QStringLiteral("notes.") << FileKind::generic;
        QTest::newRow("hidden file") << QStringLiteral(".bashrc") << FileKind::generic;
    }

    void fileKinds()
    {
        QFETCH(QString, name);
        QFETCH(FileKind, kind);
        QCOMPARE(fileKindOf(name), kind);
    }
};

CORVANE_TEST_MAIN(TestFileFormatting)
#include "tst_file_formatting.moc"
