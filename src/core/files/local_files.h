#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace corvane::core {

// Local file work of the file manager, done on a pool thread so the UI thread never waits for
// the disk.
class LocalFiles final
{
public:
    LocalFiles() = delete;

    // A name beside target, unique to this download, for the file while it is written.
    static QString partialName(const QString &target);
    // Puts from in target's place in one step, replacing whatever was there. Throws Failure.
    static QCoro::Task<void> replace(QString from, QString target);
    // Removes path if it is there; never fails.
    static void discard(QString path);
};

} // namespace corvane::core
