#pragma once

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

} // namespace corvane::test
