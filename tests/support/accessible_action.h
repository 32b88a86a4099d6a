#pragma once

#include <QAccessible>
#include <QObject>

namespace corvane::test {

// Does what assistive technology does to a control: asks it for its accessible interface and
// runs one of the actions that interface offers. False when the control offers no such action.
inline bool doAccessibleAction(QObject *control, const QString &action)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

inline bool accessibleToggle(QObject *control)
{
    return doAccessibleAction(control, QAccessibleActionInterface::toggleAction());
}

inline bool accessiblePress(QObject *control)
{
    return doAccessibleAction(control, QAccessibleActionInterface::pressAction());
}

} // namespace corvane::test
