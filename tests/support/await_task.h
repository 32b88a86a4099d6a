#pragma once

#include "core/app/failure.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <optional>

namespace corvane::test {

namespace detail {

template<class T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<>
struct TaskOutcome<void>
{
    std::exception_ptr error;
    bool done = false;
};

template<class T>
QCoro::Task<> collect(QCoro::Task<T> task, TaskOutcome<T> *outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

// Runs the event loop until the task ends and returns its value or rethrows its failure.
// Unlike QCoro::waitFor it also copes with tasks that fail before their first suspension.
template<class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    detail::TaskOutcome<T> outcome;
    auto runner = detail::collect(std::move(task), &outcome);
    if (!outcome.done && !QTest::qWaitFor([&] { return outcome.done; }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// The message of the Failure a task ends with, or "" when it succeeds. Anything that is not a
// Failure is reported as such so the test shows it. The generous limit only turns a hang into
// a failure.
template<class T>
QString failureOf(QCoro::Task<T> task, int timeoutMs = 240000)
{
    try {
        awaitTask(std::move(task), timeoutMs);
    } catch (const core::Failure &failure) {
        return failure.message();
    } catch (const std::exception &other) {
        return QStringLiteral("not a Failure: ") + QString::fromUtf8(other.what());
    }
    return {};
}

} // namespace corvane::test
