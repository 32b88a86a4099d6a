#pragma once

#include <QObject>

#include <utility>

namespace corvane::core {

// The one way a controller changes a value it publishes as a property: store it and emit the
// property's change signal, only when the value really changed. Change signals carry the new
// value when they take one.
//
//     void FooController::setLoading(bool loading)
//     {
//         publish(this, m_isLoading, loading, &FooController::isLoadingChanged);
//     }
//
// Returns whether the value changed.
template<typename Owner, typename Member, typename Value, typename... SignalArgs>
bool publish(Owner *owner, Member &member, Value &&value, void (Owner::*changed)(SignalArgs...))
{
    if (member == value)
        return false;
    member = std::forward<Value>(value);
    if constexpr (sizeof...(SignalArgs) == 0)
        Q_EMIT(owner->*changed)();
    else
        Q_EMIT(owner->*changed)(member);
    return true;
}

} // namespace corvane::core
