#include "core/account/auth_service.h"

#include "core/storage/secure_store.h"

namespace corvane::core {

AuthService::AuthService(SecureStore &secureStore)
    : m_secureStore(secureStore)
{}

QCoro::Task<bool> AuthService::isLoggedIn()
{
    auto reading = m_secureStore.read(QStringLiteral("auth_token"));
    const auto token = co_await reading;
    co_return token && !token->isEmpty();
}

} // namespace corvane::core
