// The pipelined SFTP engine against a server in memory: every byte arrives whatever order the
// replies come in, the window bounds what is in flight, every refusal fails the transfer, a
// file that changes while it is read lands as one consistent prefix, and a stopped transfer
// abandons what is in flight. The codec is checked on streams cut at every byte.
#include "core/app/failure.h"
#include "core/ssh/sftp_packet_codec.h"
#include "core/ssh/sftp_pipeline.h"
#include "support/scripted_sftp_server.h"
#include "support/test_main.h"

#include <QRandomGenerator>
#include <QTest>

using corvane::core::Failure;
using corvane::core::ssh::SftpPacketCodec;
using corvane::core::ssh::SftpPipeline;
using corvane::core::ssh::SftpReply;
using Stage = corvane::core::ssh::SftpPipeline::Stage;

namespace corvane::test {

namespace {

constexpr SftpPipeline::Limits smallWindow{.readPiece = 32768, .writePiece = 32768, .window = 8};
const QByteArray remotePath = "/srv/file";

QByteArray randomBytes(qsizetype size, quint32 seed = 11)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

} // namespace

enum class Replies { inOrder, reversed, short_ };

class TestSftpPipeline final : public QObject
{
    Q_OBJECT

private:
    // A download of remotePath into memory, run until it is over.
    struct Download
    {
        SftpPipeline pipeline;
        QByteArray landed;
        std::optional<quint32> permissions;
        bool opened = false;

        Download(ScriptedSftpServer &server, SftpPipeline::Limits limits = smallWindow)
            : pipeline(server, limits)
        {
            pipeline.download(
                remotePath,
                [this](std::optional<quint32> bits) {
                    opened = true;
                    permissions = bits;
                },
                [this](QByteArrayView bytes) { landed.append(bytes.data(), bytes.size()); });
        }
    };

    struct Upload
    {
        SftpPipeline pipeline;
        QByteArray source;
        qsizetype position = 0;
        QList<qint64> sent;

        Upload(ScriptedSftpServer &server, QByteArray content, quint32 permissions = 0640)
            : pipeline(server, smallWindow)
            , source(std::move(content))
        {
            pipeline.upload(
                remotePath,
                permissions,
                [this](char *buffer, qint64 capacity) {
                    const qint64 count = std::min<qint64>(capacity, source.size() - position);
                    std::copy_n(source.constData() + position, count, buffer);
                    position += count;
                    return count;
                },
                [this](qint64 bytes) { sent.append(bytes); });
        }
    };

    static void runToEnd(SftpPipeline &pipeline)
    {
        for (int turn = 0; turn < 100000 && !pipeline.advance(); ++turn) {
        }
        QVERIFY2(pipeline.isOver(), "the transfer never ended");
    }

    static void configure(ScriptedSftpServer &server, Replies replies)
    {
        server.reverseReplies = replies == Replies::reversed;
        // Well short of a piece, and not a divisor of one.
        server.readCap = replies == Replies::short_ ? 10000 : 0;
    }

private Q_SLOTS:
    void roundTripKeepsEveryByte_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<Replies>("replies");
        const std::pair<const char *, qint64> sizes[] = {{"empty", 0},
                                                         {"one byte", 1},
                                                         {"a byte short of a piece", 32767},
                                                         {"one piece", 32768},
                                                         {"a byte over a piece", 32769},
                                                         {"many windows", 1024 * 1024 + 7}};
        for (const auto &[name, size] : sizes) {
            for (const bool upload : {false, true}) {
                const char *direction = upload ? "upload" : "download";
                QTest::addRow("%s, %s, replies reversed", direction, name)
                    << upload << size << Replies::reversed;
            }
        }
        QTest::addRow("download, many windows, in order")
            << false << qint64(1024 * 1024 + 7) << Replies::inOrder;
        QTest::addRow("upload, many windows, in order")
            << true << qint64(1024 * 1024 + 7) << Replies::inOrder;
        QTest::addRow("download, many windows, short reads")
            << false << qint64(1024 * 1024 + 7) << Replies::short_;
        QTest::addRow("download, a byte over a piece, short reads")
            << false << qint64(32769) << Replies::short_;
    }

    void roundTripKeepsEveryByte()
    {
        QFETCH(bool, upload);
        QFETCH(qint64, size);
        QFETCH(Replies, replies);
        const QByteArray content = randomBytes(size);
        ScriptedSftpServer server;
        configure(server, replies);
        SftpPipeline *pipeline = nullptr;
        std::optional<Download> download;
        std::optional<Upload> uploading;
        if (upload) {
            uploading.emplace(server, content);
            pipeline = &uploading->pipeline;
        } else {
            server.files[remotePath] = {content, 0751};
            download.emplace(server);
            pipeline = &download->pipeline;
        }
        runToEnd(*pipeline);
        QVERIFY2(pipeline->succeeded(), qPrintable(pipeline->reason()));
        QCOMPARE(pipeline->done(), size);
        QCOMPARE(server.closes, 1);
        if (upload) {
            QVERIFY(server.files[remotePath].content == content);
            // Private while it is written, the requested bits once complete.
            QCOMPARE(server.createdWith, std::optional<quint32>(0600));
            QCOMPARE(server.setPermissions, std::optional<quint32>(0640));
            QCOMPARE(uploading->sent.value(uploading->sent.size() - 1, 0), size);
        } else {
            QVERIFY(download->landed == content);
            QCOMPARE(download->permissions.value_or(0) & 07777, 0751u);
            QCOMPARE(download->pipeline.expectedSize(), std::optional<quint64>(size));
        }
        // The window is filled, and never exceeded.
        QVERIFY2(pipeline->peakInFlight() <= smallWindow.window,
                 qPrintable(QString::number(pipeline->peakInFlight())));
        QVERIFY(server.peakOutstanding <= smallWindow.window + 1);
        if (size > 1024 * 1024)
            QCOMPARE(pipeline->peakInFlight(), smallWindow.window);
    }

    // Whichever request the server refuses, the transfer fails at that stage; an upload whose
    // write was refused never gets its final bits or a close that would look like success.
    void refusalFailsTheTransfer_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("reason");
        const QString failed = QStringLiteral("the server reported a failure");
        QTest::newRow("download of a missing file")
            << false << "missing" << Stage::open << QStringLiteral("no such file or directory");
        QTest::newRow("upload over an existing temporary file")
            << true << "exists" << Stage::open << failed;
        QTest::newRow("write refused early") << true << "write early" << Stage::transfer << failed;
        QTest::newRow("last write refused") << true << "write last" << Stage::transfer << failed;
        QTest::newRow("permissions refused") << true << "permissions" << Stage::finish << failed;
        QTest::newRow("close refused, upload") << true << "close" << Stage::finish << failed;
        QTest::newRow("close refused, download") << false << "close" << Stage::finish << failed;
        QTest::newRow("connection lost, upload")
            << true << "drop" << Stage::transfer << QStringLiteral("the connection was lost");
        QTest::newRow("connection lost, download")
            << false << "drop" << Stage::transfer << QStringLiteral("the connection was lost");
    }

    void refusalFailsTheTransfer()
    {
        QFETCH(bool, upload);
        QFETCH(QString, fault);
        QFETCH(Stage, stage);
        QFETCH(QString, reason);
        const QByteArray content = randomBytes(400 * 1000);
        ScriptedSftpServer server;
        server.reverseReplies = true;
        if (fault == QLatin1String("exists"))
            server.files[remotePath] = {"someone else's", 0600};
        else if (fault == QLatin1String("write early"))
            server.failWriteAt = 5 * 32768 + 10;
        else if (fault == QLatin1String("write last"))
            server.failWriteAt = quint64(content.size() - 1);
        else if (fault == QLatin1String("permissions"))
            server.failSetPermissions = true;
        else if (fault == QLatin1String("close"))
            server.failClose = true;
        else if (fault == QLatin1String("drop"))
            server.dropAfterOpen = true;
        if (!upload && fault != QLatin1String("missing"))
            server.files[remotePath] = {content, 0644};

        std::optional<Download> download;
        std::optional<Upload> uploading;
        SftpPipeline *pipeline = nullptr;
        if (upload) {
            uploading.emplace(server, content);
            pipeline = &uploading->pipeline;
        } else {
            download.emplace(server);
            pipeline = &download->pipeline;
        }
        runToEnd(*pipeline);
        QVERIFY(!pipeline->succeeded());
        QCOMPARE(pipeline->failedAt(), stage);
        QCOMPARE(pipeline->reason(), reason);
        if (stage == Stage::transfer && upload)
            QVERIFY(!server.setPermissions);
        if (stage == Stage::transfer)
            QCOMPARE(server.closes, 0);
        if (fault == QLatin1String("exists"))
            QCOMPARE(server.files[remotePath].content, QByteArrayLiteral("someone else's"));
        if (download && stage == Stage::open)
            QVERIFY(!download->opened);
    }

    // Pieces read after the server first reported the end belong to a later state of the
    // file; what lands is the prefix up to that end, whole.
    void fileChangingWhileReadLandsAsOnePrefix_data()
    {
        QTest::addColumn<int>("changeAfterReads");
        QTest::addColumn<qint64>("newSize");
        QTest::addColumn<qint64>("expectedSize");
        // Seven reads cover the 200,000 bytes; the first two are answered from the old file.
        QTest::newRow("shrinks midway") << 2 << qint64(50000) << qint64(65536);
        QTest::newRow("shrinks before the first read") << 0 << qint64(50000) << qint64(50000);
        QTest::newRow("grows midway") << 1 << qint64(300000) << qint64(300000);
        QTest::newRow("grows before the first read") << 0 << qint64(450000) << qint64(450000);
    }

    void fileChangingWhileReadLandsAsOnePrefix()
    {
        QFETCH(int, changeAfterReads);
        QFETCH(qint64, newSize);
        QFETCH(qint64, expectedSize);
        // The new state shares the old one's bytes, as a file appended to or cut would.
        const QByteArray grown = randomBytes(std::max<qint64>(newSize, 200000));
        const QByteArray before = grown.left(200000);
        ScriptedSftpServer server;
        server.files[remotePath] = {before, 0644};
        server.beforeRead = [&](int reads, QByteArray &content) {
            if (reads == changeAfterReads)
                content = grown.left(newSize);
        };
        Download download(server);
        runToEnd(download.pipeline);
        QVERIFY2(download.pipeline.succeeded(), qPrintable(download.pipeline.reason()));
        QCOMPARE(download.landed.size(), expectedSize);
        QVERIFY(download.landed == grown.left(expectedSize));
        QCOMPARE(download.pipeline.done(), expectedSize);
    }

    // A range reads exactly its part of the file, also when it is cut short once reads past
    // the new end are already in flight, and tells whether the file ended inside it.
    void rangeReadsExactlyItsPart_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");   // -1: to the end of the file
        QTest::addColumn<qint64>("limit"); // set when the file is open; -1: none
        QTest::addColumn<bool>("endedEarly");
        QTest::newRow("middle, not on piece bounds")
            << qint64(40000) << qint64(190001) << qint64(-1) << false;
        QTest::newRow("from inside to the end")
            << qint64(100001) << qint64(-1) << qint64(-1) << false;
        QTest::newRow("past the end of the file")
            << qint64(300000) << qint64(400000) << qint64(-1) << true;
        QTest::newRow("reaching past the end")
            << qint64(150000) << qint64(400000) << qint64(-1) << true;
        QTest::newRow("cut short after reads went out")
            << qint64(0) << qint64(-1) << qint64(70000) << false;
    }

    void rangeReadsExactlyItsPart()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, limit);
        QFETCH(bool, endedEarly);
        const QByteArray content = randomBytes(250000);
        ScriptedSftpServer server;
        server.reverseReplies = true;
        server.files[remotePath] = {content, 0644};
        SftpPipeline pipeline(server, smallWindow);
        QByteArray landed;
        pipeline.download(
            remotePath,
            [&](std::optional<quint32>) {
                if (limit >= 0)
                    pipeline.limitTo(quint64(limit));
            },
            [&](QByteArrayView bytes) { landed.append(bytes.data(), bytes.size()); },
            quint64(start),
            end < 0 ? std::numeric_limits<quint64>::max() : quint64(end));
        runToEnd(pipeline);
        QVERIFY2(pipeline.succeeded(), qPrintable(pipeline.reason()));
        const qint64 stop = std::min<qint64>(
            {end < 0 ? content.size() : end, limit < 0 ? content.size() : limit, content.size()});
        QVERIFY(landed == content.mid(start, std::max<qint64>(0, stop - start)));
        QCOMPARE(pipeline.reached(), quint64(std::max(start, stop)));
        QCOMPARE(pipeline.endedEarly(), endedEarly);
    }

    // A stop with a full window in flight ends the transfer at once; replies that still come
    // are ignored and nothing more is sent.
    void stopAbandonsRequestsInFlight_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("download") << false;
        QTest::newRow("upload") << true;
    }

    void stopAbandonsRequestsInFlight()
    {
        QFETCH(bool, upload);
        const QByteArray content = randomBytes(2 * 1024 * 1024);
        ScriptedSftpServer server;
        // The version, the handle and, for a download, the attributes come; nothing after.
        server.holdAfter = upload ? 2 : 3;
        std::optional<Download> download;
        std::optional<Upload> uploading;
        SftpPipeline *pipeline = nullptr;
        if (upload) {
            uploading.emplace(server, content);
            pipeline = &uploading->pipeline;
        } else {
            server.files[remotePath] = {content, 0644};
            download.emplace(server);
            pipeline = &download->pipeline;
        }
        for (int turn = 0; turn < 10; ++turn)
            QVERIFY(!pipeline->advance());
        QCOMPARE(pipeline->peakInFlight(), smallWindow.window);

        pipeline->stop();
        const int requests = server.requests;
        server.release();
        QVERIFY(pipeline->advance());
        QCOMPARE(pipeline->failedAt(), Stage::stopped);
        QVERIFY(!pipeline->succeeded());
        QCOMPARE(server.requests, requests);
        QCOMPARE(server.closes, 0);
        if (download)
            QVERIFY(download->landed.isEmpty());
        else
            QVERIFY(!server.setPermissions);
    }

    // The same replies decode the same however the stream is cut.
    void codecDecodesAStreamCutAnywhere()
    {
        QByteArray stream;
        stream += QByteArray::fromHex("00000005"
                                      "02"
                                      "00000003"); // VERSION 3
        stream += QByteArray::fromHex("0000000d"
                                      "66"
                                      "00000007"
                                      "00000004"
                                      "61626364");
        stream += QByteArray::fromHex("00000016"
                                      "65"
                                      "00000008"
                                      "00000001"
                                      "00000003"
                                      "656f66"
                                      "00000002"
                                      "656e");
        stream += QByteArray::fromHex("0000000c"
                                      "67"
                                      "00000009"
                                      "00000003"
                                      "78797a");
        // Size, permissions, times and one extension pair.
        stream += QByteArray::fromHex("0000002b"
                                      "69"
                                      "0000000a"
                                      "8000000d"
                                      "0000000000012345"
                                      "000001a4"
                                      "00000000"
                                      "00000001"
                                      "00000001"
                                      "0000000161"
                                      "0000000162");
        const auto decodeAll = [](const QByteArray &bytes, qsizetype cut) {
            SftpPacketCodec codec;
            QList<SftpReply> replies;
            for (qsizetype at = 0; at < bytes.size(); at += cut) {
                codec.feed(QByteArrayView(bytes).sliced(at, std::min(cut, bytes.size() - at)));
                while (std::optional<SftpReply> reply = codec.next())
                    replies.append(*reply);
            }
            return replies;
        };
        for (const qsizetype cut : {stream.size(), qsizetype(1), qsizetype(3), qsizetype(7)}) {
            const QList<SftpReply> replies = decodeAll(stream, cut);
            QCOMPARE(replies.size(), 5);
            QCOMPARE(replies[0].version, 3u);
            QCOMPARE(replies[1].id, 7u);
            QCOMPARE(replies[1].handle, QByteArrayLiteral("abcd"));
            QCOMPARE(replies[2].status, quint32(SftpPacketCodec::endOfFile));
            QCOMPARE(replies[2].message, QStringLiteral("eof"));
            QCOMPARE(replies[3].data, QByteArrayLiteral("xyz"));
            QCOMPARE(replies[4].id, 10u);
            QCOMPARE(replies[4].size, std::optional<quint64>(0x12345));
            QCOMPARE(replies[4].permissions, std::optional<quint32>(0644));
        }
    }

    void codecRefusesMalformedPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("empty packet") << QByteArray::fromHex("00000000");
        QTest::newRow("longer than any reply") << QByteArray::fromHex("7fffffff65");
        QTest::newRow("string past the packet's end") << QByteArray::fromHex("0000000967"
                                                                             "00000001"
                                                                             "000000ff");
        QTest::newRow("status cut short") << QByteArray::fromHex("0000000665"
                                                                 "00000001"
                                                                 "00");
    }

    void codecRefusesMalformedPackets()
    {
        QFETCH(QByteArray, packet);
        SftpPacketCodec codec;
        codec.feed(packet);
        QVERIFY_THROWS_EXCEPTION(Failure, codec.next());
    }

    // Requests go out as the draft lays them out, byte for byte.
    void codecEncodesRequests()
    {
        QCOMPARE(SftpPacketCodec::encodeInit().toHex(), QByteArray("000000050100000003"));
        QCOMPARE(SftpPacketCodec::encodeOpen(1, "/a", 0x2a, 0600).toHex(),
                 QByteArray("00000017"
                            "03"
                            "00000001"
                            "00000002"
                            "2f61"
                            "0000002a"
                            "00000004"
                            "00000180"));
        QCOMPARE(SftpPacketCodec::encodeRead(2, "h", 0x100000000, 32768).toHex(),
                 QByteArray("00000016"
                            "05"
                            "00000002"
                            "00000001"
                            "68"
                            "0000000100000000"
                            "00008000"));
        QCOMPARE(SftpPacketCodec::encodeWrite(3, "h", 5, "xy").toHex(),
                 QByteArray("00000018"
                            "06"
                            "00000003"
                            "00000001"
                            "68"
                            "0000000000000005"
                            "00000002"
                            "7879"));
        QCOMPARE(SftpPacketCodec::encodeSetPermissions(4, "h", 0755).toHex(),
                 QByteArray("00000012"
                            "0a"
                            "00000004"
                            "00000001"
                            "68"
                            "00000004"
                            "000001ed"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSftpPipeline)
#include "tst_sftp_pipeline.moc"
