#pragma once

#include "core/app/failure.h"

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace corvane::core::ssh {

// The result side of one request to a connection's worker thread. It is settled exactly once,
// on the worker; whatever happens, the waiting side gets a value or a Failure: a promise that
// is dropped unsettled (its connection went away) fails instead of leaving a result-less,
// cancelled future behind.
template<class T>
class WorkerPromise final
{
public:
    WorkerPromise() { m_promise.start(); }
    ~WorkerPromise()
    {
        if (!m_settled)
            fail(QStringLiteral("The connection was closed"));
    }
    WorkerPromise(const WorkerPromise &) = delete;
    WorkerPromise &operator=(const WorkerPromise &) = delete;

    QFuture<T> future() { return m_promise.future(); }
    bool isSettled() const { return m_settled; }

    template<class... Value>
    void resolve(Value &&...value)
    {
        if (std::exchange(m_settled, true))
            return;
        if constexpr (!std::is_void_v<T>)
            m_promise.addResult(std::forward<Value>(value)...);
        m_promise.finish();
    }

    void fail(std::exception_ptr error)
    {
        if (std::exchange(m_settled, true))
            return;
        m_promise.setException(error);
        m_promise.finish();
    }

    void fail(const QString &message) { fail(std::make_exception_ptr(Failure(message))); }

private:
    QPromise<T> m_promise;
    bool m_settled = false;
};

template<class T>
using SharedPromise = std::shared_ptr<WorkerPromise<T>>;

} // namespace corvane::core::ssh
