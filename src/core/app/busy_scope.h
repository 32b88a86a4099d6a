#pragma once

#include <QPointer>

namespace corvane::core {

// Holds a controller's published busy flag up for the length of one operation: set when the
// scope starts, cleared on every way out of it (return, throw, or a coroutine frame destroyed
// mid-await). An operation that awaits asks `ownerAlive()` after each await before it touches
// its owner again; a destroyed owner is never touched, not even to clear the flag.
template<typename Owner>
class BusyScope
{
public:
    using Setter = void (Owner::*)(bool);

    BusyScope(Owner *owner, Setter setBusy)
        : m_owner(owner)
        , m_setBusy(setBusy)
    {
        (owner->*m_setBusy)(true);
    }

    ~BusyScope()
    {
        if (Owner *owner = m_owner.data())
            (owner->*m_setBusy)(false);
    }

    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    bool ownerAlive() const { return !m_owner.isNull(); }

private:
    QPointer<Owner> m_owner;
    Setter m_setBusy;
};

} // namespace corvane::core
