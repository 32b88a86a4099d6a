#pragma once

#include "core/app/failure.h"
#include "core/ssh/ssh_service.h"
#include "support/recording_ports.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace corvane::test {

namespace detail {

template<class T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template<class T>
QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T> &outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

} // namespace detail

// Runs a coroutine to its end inside the test, rethrowing what it threw. Spinning the event
// loop here is fine in tests only. The generous limit only turns a hang into a failure.
template<class T>
T run(QCoro::Task<T> task)
{
    detail::Outcome<T> outcome;
    auto runner = detail::capture(std::move(task), outcome);
    if (!QTest::qWaitFor([&] { return outcome.done; }, 240'000))
        throw std::runtime_error("the operation never finished");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// The message of the Failure a coroutine ends with, or "" when it succeeds. Anything that is
// not a Failure is reported as such so the test shows it.
template<class T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
    } catch (const core::Failure &failure) {
        return failure.message();
    } catch (const std::exception &other) {
        return QStringLiteral("not a Failure: ") + QString::fromUtf8(other.what());
    }
    return {};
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

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace corvane::test
