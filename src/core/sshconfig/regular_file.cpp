/*
 * Opens the path without blocking, checks the type and size of the opened descriptor, then reads
 * at most one byte past the limit so that growth after the size check is still caught. Every
 * failure leaves `bytes` empty and sets `problem`. `tooLarge` marks only the two size cases.
 */
#include "core/sshconfig/regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::core {

RegularFile::Read RegularFile::read(const QString &path, qint64 limit)
{
    Read result;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open itself from waiting on a FIFO that has no writer, and O_NOCTTY
    // keeps a terminal device from becoming the controlling terminal.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.problem = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0) {
        result.problem = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return result;
    }
    if (S_ISDIR(status.st_mode)) {
        result.problem = QStringLiteral("it is a folder");
        ::close(fd);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.problem = QStringLiteral("it is not a regular file");
        ::close(fd);
        return result;
    }
    if (status.st_size > limit) {
        result.problem = QStringLiteral("it is larger than %1 KiB").arg(limit / 1024);
        result.tooLarge = true;
        ::close(fd);
        return result;
    }
    QFile file;
    // Once the open succeeds, the QFile owns the descriptor through AutoCloseHandle, so the
    // oversize return below needs no close of its own.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.problem = file.errorString();
        ::close(fd);
        return result;
    }
    // The file may grow after the size was taken: never read past the limit.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        result.problem = QStringLiteral("it is larger than %1 KiB").arg(limit / 1024);
        result.tooLarge = true;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

} // namespace corvane::core
