#pragma once

#include <QCoro/QCoroTask>

namespace corvane::core {

class SecureStore;

// The backend sign-in service. The session token lives in the secure store under "auth_token".
class AuthService final
{
public:
    explicit AuthService(SecureStore &secureStore);

    // True when a non-empty session token is stored.
    QCoro::Task<bool> isLoggedIn();

private:
    SecureStore &m_secureStore;
};

} // namespace corvane::core
