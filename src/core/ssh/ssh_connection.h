#pragma once

#include "core/ssh/ssh_settings.h"
#include "core/ssh/ssh_worker.h"
#include "core/ssh/worker_promise.h"

#include <QFuture>
#include <QThread>

#include <memory>

namespace corvane::core::ssh {

class SocketGuard;

// One SSH connection as the UI thread sees it: the worker thread that owns the libssh session,
// and typed requests to it. Results come back as futures that hold either the value or the
// Failure thrown on the worker, so no exception ever crosses the thread boundary on its own.
// Destroying the connection breaks any blocking call on the worker, then quits and joins the
// thread; that wait is short because nothing on the worker can block on a dead socket.
class SshConnection final
{
public:
    explicit SshConnection(SshSettings settings);
    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;
    ~SshConnection();

    // The worker, for connecting to its signals; never call into it from another thread.
    SshWorker *worker() const { return m_worker; }

    // Runs fn(worker) on the worker thread; the future carries its result or its Failure.
    template<class T, class Fn>
    QFuture<T> call(Fn fn)
    {
        auto promise = std::make_shared<WorkerPromise<T>>();
        QFuture<T> future = promise->future();
        post([promise, fn = std::move(fn)](SshWorker &worker) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    fn(worker);
                    promise->resolve();
                } else {
                    promise->resolve(fn(worker));
                }
            } catch (...) {
                promise->fail(std::current_exception());
            }
        });
        return future;
    }

    // Like call, for requests that finish later: fn(worker, promise) keeps the promise and
    // settles it when done.
    template<class T, class Fn>
    QFuture<T> callLater(Fn fn)
    {
        auto promise = std::make_shared<WorkerPromise<T>>();
        QFuture<T> future = promise->future();
        post([promise, fn = std::move(fn)](SshWorker &worker) mutable {
            try {
                fn(worker, promise);
            } catch (...) {
                promise->fail(std::current_exception());
            }
        });
        return future;
    }

    // Runs fn(worker) on the worker thread and forgets about it; failures are dropped.
    template<class Fn>
    void post(Fn fn)
    {
        QMetaObject::invokeMethod(
            m_worker,
            [worker = m_worker, fn = std::move(fn)]() mutable {
                try {
                    fn(*worker);
                } catch (...) {
                }
                worker->pump();
            },
            Qt::QueuedConnection);
    }

    // Breaks every blocking call of the worker at once; the connection is unusable afterwards.
    // The jump host it runs through is broken too.
    void abort();

    // Keeps the connection to the jump host this one runs through for as long as this one
    // lives, so that whoever holds the connection holds its whole route.
    void runThrough(std::shared_ptr<SshConnection> jumpHost) { m_jumpHost = std::move(jumpHost); }
    const std::shared_ptr<SshConnection> &jumpHost() const { return m_jumpHost; }

private:
    // Declared first, so it goes last: the session over it ends before it.
    std::shared_ptr<SshConnection> m_jumpHost;
    std::shared_ptr<SocketGuard> m_socketGuard;
    QThread m_thread;
    SshWorker *m_worker = nullptr;
};

} // namespace corvane::core::ssh
