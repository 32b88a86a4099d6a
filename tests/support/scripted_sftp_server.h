#pragma once

#include "core/ssh/sftp_byte_transport.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace corvane::test {

// An SFTP version 3 server in memory, standing in for the byte stream a transfer runs over.
// Requests are decoded as the client sends them and answered when it next receives, all that
// are waiting at once, which is when the faults below are injected.
class ScriptedSftpServer final : public core::ssh::SftpByteTransport
{
public:
    struct File
    {
        QByteArray content;
        quint32 permissions = 0644;
    };

    std::map<QByteArray, File> files;

    // Faults
    bool reverseReplies = false;        // each batch of answers goes out last request first
    quint32 readCap = 0;                // reads answer at most this many bytes, when set
    std::optional<quint64> failWriteAt; // the write covering this offset is refused
    bool failSetPermissions = false;
    bool failClose = false;
    std::optional<int> holdAfter; // answers no more than this many requests
    bool dropAfterOpen = false;   // the connection ends once a file is open
    // Called before each read is answered, with the number of reads answered so far.
    std::function<void(int reads, QByteArray &content)> beforeRead;

    // What the client did
    int requests = 0;
    int peakOutstanding = 0;
    int closes = 0;
    std::optional<quint32> setPermissions;
    std::optional<quint32> createdWith;

    void send(QByteArray bytes) override;
    void flush() override {}
    QByteArray receive() override;
    bool hasInput() const override { return false; }
    bool isClosed() const override { return m_dropped; }

    // Answers whatever was held back, as if the server caught up.
    void release();

private:
    QByteArray answer(const QByteArray &request);
    QByteArray open(
        quint32 id, const QByteArray &path, quint32 flags, quint32 attributes, quint32 permissions);
    QByteArray read(quint32 id, File &file, quint64 offset, quint32 length);
    QByteArray write(quint32 id, File &file, quint64 offset, const QByteArray &data);

    QByteArray m_incoming;
    std::deque<QByteArray> m_pending;
    std::map<QByteArray, QByteArray> m_handles; // handle -> path
    int m_answered = 0;
    int m_reads = 0;
    bool m_dropped = false;
};

} // namespace corvane::test
