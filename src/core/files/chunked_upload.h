#pragma once

#include "core/files/file_session.h"

#include <memory>
#include <stop_token>

namespace corvane::core {

// Copies a local file to the server in 32,768-byte writes, each at its own offset (0, 32768,
// 65536 ...), reporting progress after each one. Memory stays bounded whatever the file size:
// the local file is read a block at a time on a pool thread (the UI thread never touches the
// disk), the next block while the current one goes out. A few pieces are handed to the
// connection ahead of their turn so that it never waits for the UI thread between two writes;
// it still sends them one after the other, in order.
class ChunkedUpload final
{
public:
    static constexpr qint64 pieceSize = 32768;
    static constexpr int piecesAhead = 8;
    static constexpr qint64 blockSize = 32 * pieceSize;

    ChunkedUpload() = delete;

    // Creates or truncates remotePath. A stop request ends the upload with Failure "Transfer
    // cancelled"; what was written so far stays on the server.
    static QCoro::Task<void> run(std::shared_ptr<FileSession> session,
                                 QString localPath,
                                 QString remotePath,
                                 FileSession::Progress onProgress,
                                 std::stop_token stop);
};

} // namespace corvane::core
