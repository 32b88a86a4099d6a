#pragma once

#include "core/app/failure.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane::core {

// The requests an owner has out on a connection whose replies come when they come. Each one is
// awaited through track(); abandon() fails every request still out at once, so the flows
// awaiting them resume and finish there and then, while the owner and everything it handed to
// them still exist, instead of on a late reply after the owner is gone, or never when the
// connection went without a word. A reply that arrives afterwards is dropped. Destroying the
// set abandons what is still out.
class OutstandingRequests final
{
public:
    OutstandingRequests() = default;
    OutstandingRequests(const OutstandingRequests &) = delete;
    OutstandingRequests &operator=(const OutstandingRequests &) = delete;
    ~OutstandingRequests() { abandon(QStringLiteral("The request was abandoned")); }

    // Completes with the request's value or failure, or with abandon()'s failure if that comes
    // first. The request runs on either way; only its outcome is dropped.
    template<class T>
    QCoro::Task<T> track(QCoro::Task<T> request)
    {
        auto slot = std::make_shared<Slot<T>>();
        std::erase_if(m_slots, [](const std::weak_ptr<SlotBase> &held) { return held.expired(); });
        m_slots.push_back(slot);
        relay(std::move(request), slot);
        // From here on the set may be gone: only the slot is touched.
        Settled<T> settled{slot};
        if constexpr (std::is_void_v<T>) {
            co_await settled;
        } else {
            T value = co_await settled;
            co_return value;
        }
    }

    // Fails every request still out with a Failure carrying the reason.
    void abandon(const QString &reason)
    {
        const auto failure = std::make_exception_ptr(Failure(reason));
        // Taken first: a flow resumed below may start a request of its own.
        const std::vector<std::weak_ptr<SlotBase>> slots = std::exchange(m_slots, {});
        for (const std::weak_ptr<SlotBase> &held : slots) {
            if (const std::shared_ptr<SlotBase> slot = held.lock())
                slot->settle(failure);
        }
    }

private:
    // Settled once, by the reply or by abandon(), whichever comes first; the waiting flow is
    // resumed by that first settlement only.
    struct SlotBase
    {
        virtual ~SlotBase() = default;

        void settle(std::exception_ptr error)
        {
            if (settled)
                return;
            failure = std::move(error);
            wake();
        }

        void wake()
        {
            settled = true;
            if (const std::coroutine_handle<> waiting = std::exchange(awaiting, {}))
                waiting.resume();
        }

        bool settled = false;
        std::exception_ptr failure;
        std::coroutine_handle<> awaiting;
    };

    template<class T>
    struct Slot final : SlotBase
    {
        void resolve(T result)
        {
            if (settled)
                return;
            value.emplace(std::move(result));
            wake();
        }

        std::optional<T> value;
    };

    template<class T>
    requires std::is_void_v<T>
    struct Slot<T> final : SlotBase
    {
        void resolve()
        {
            if (!settled)
                wake();
        }
    };

    template<class T>
    struct Settled
    {
        bool await_ready() const noexcept { return slot->settled; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { slot->awaiting = waiting; }
        T await_resume()
        {
            if (slot->failure)
                std::rethrow_exception(slot->failure);
            if constexpr (!std::is_void_v<T>)
                return std::move(*slot->value);
        }

        std::shared_ptr<Slot<T>> slot;
    };

    // Started and let go: it ends with the request, whoever is still interested by then.
    template<class T>
    static QCoro::Task<void> relay(QCoro::Task<T> request, std::shared_ptr<Slot<T>> slot)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await request;
                slot->resolve();
            } else {
                T value = co_await request;
                slot->resolve(std::move(value));
            }
        } catch (...) {
            slot->settle(std::current_exception());
        }
    }

    std::vector<std::weak_ptr<SlotBase>> m_slots;
};

} // namespace corvane::core
