#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane::test {

// Whether this is the keyring-less run of a test registered twice: once with the test servers'
// keyring and once with a session bus address that leads nowhere, where no keyring answers.
inline bool withoutKeyring()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nowhere"));
}

} // namespace corvane::test
