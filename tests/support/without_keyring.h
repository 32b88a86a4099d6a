#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane::test {

// The run a test is registered for twice: once with the keyring of the test servers and once
// with a session bus address that leads nowhere, where no keyring answers.
inline bool withoutKeyring()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nowhere"));
}

} // namespace corvane::test
