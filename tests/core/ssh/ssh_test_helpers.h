#pragma once

#include "core/app/failure.h"
#include "core/ssh/ssh_service.h"
#include "support/await_task.h"
#include "support/read_file.h"
#include "support/recording_ports.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace corvane::test {

// Runs a coroutine to its end inside the test, rethrowing what it threw. The generous limit
// only turns a hang into a failure.
template<class T>
T run(QCoro::Task<T> task)
{
    return awaitTask(std::move(task), 240'000);
}

// Settings whose files live in a private folder: an application known-hosts file (copied
// from knownHostsSource when given) and an absent user file.
inline core::SshSettings privateSettings(const QTemporaryDir &dir,
                                         const QString &knownHostsSource = {})
{
    core::SshSettings settings;
    settings.knownHostsFile = dir.filePath(QStringLiteral("app/known_hosts"));
    settings.userKnownHostsFile = dir.filePath(QStringLiteral("user_known_hosts"));
    if (!knownHostsSource.isEmpty()) {
        QDir().mkpath(dir.filePath(QStringLiteral("app")));
        QFile::copy(knownHostsSource, settings.knownHostsFile);
    }
    return settings;
}

} // namespace corvane::test
