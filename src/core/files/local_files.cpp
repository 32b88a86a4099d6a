/*
 * Local disk steps for downloads, run on QtConcurrent pool threads: partialName gives a sibling
 * name to write under, replace moves that file over the target and reports an error as Failure,
 * and discard removes a file without waiting for it or reporting.
 */
#include "core/files/local_files.h"

#include "core/app/failure.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

namespace corvane::core {

QString LocalFiles::partialName(const QString &target)
{
    return QStringLiteral("%1.%2.part")
        .arg(target)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QCoro::Task<void> LocalFiles::replace(QString from, QString target)
{
    QFuture<QString> renaming = QtConcurrent::run([from, target] {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()),
                                error);
        // The error comes back as text through the QFuture; an empty string means the rename
        // succeeded.
        return error ? QString::fromStdString(error.message()) : QString();
    });
    const QString error = co_await renaming;
    if (!error.isEmpty())
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(target, error));
}

void LocalFiles::discard(QString path)
{
    // The future is dropped without being awaited, so the caller goes on at once and a failed
    // removal is ignored.
    [[maybe_unused]] const QFuture<void> removing
        = QtConcurrent::run([path] { QFile::remove(path); });
}

} // namespace corvane::core
