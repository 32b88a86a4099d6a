#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::core {

// Reads a file that must be a regular one, up to a size. Opening a FIFO for reading waits for
// a writer and a device may never end, so the path is opened without waiting and checked on
// the opened file itself (not on a name that could change in between) before anything is read.
class RegularFile final
{
public:
    RegularFile() = delete;

    struct Read
    {
        QByteArray bytes;
        // Why nothing was read: the file is missing, is no regular file, cannot be opened, or
        // is larger than the limit.
        std::optional<QString> problem;
        bool tooLarge = false;
    };

    static Read read(const QString &path, qint64 limit);
};

} // namespace corvane::core
