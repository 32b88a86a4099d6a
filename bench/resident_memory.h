#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvane::bench {

// A process's resident set now (this one's unless another is named), from the kernel, in KiB;
// 0 where it cannot be read.
inline qint64 residentKiB(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline double residentMiB()
{
    return double(residentKiB()) / 1024.0;
}

} // namespace corvane::bench
