#include "core/app/service_registry.h"

namespace corvane::core {

ServiceRegistry::~ServiceRegistry()
{
    // Close route-scoped instances; the permanent services live until the process ends and
    // are simply released.
    std::vector<std::type_index> scoped;
    for (const auto &[key, entry] : m_entries) {
        if (entry.instance && !entry.permanent)
            scoped.push_back(key);
    }
    for (const auto &key : scoped)
        removeKey(key);
    // Later services may hold references to earlier ones: release them newest first.
    for (auto it = m_registrationOrder.rbegin(); it != m_registrationOrder.rend(); ++it) {
        if (auto entry = m_entries.find(*it); entry != m_entries.end())
            entry->second.instance.reset();
    }
}

void ServiceRegistry::routeClosed(int routeKey)
{
    std::vector<std::type_index> owned;
    for (const auto &[key, entry] : m_entries) {
        if (entry.instance && !entry.permanent && entry.ownerRoute == routeKey)
            owned.push_back(key);
    }
    for (const auto &key : owned)
        removeKey(key);
}

void ServiceRegistry::runReadyHooks()
{
    auto pending = std::move(m_pendingReady);
    m_pendingReady.clear();
    for (const auto &weak : pending) {
        if (const auto instance = weak.lock()) {
            for (const auto &[key, entry] : m_entries) {
                if (entry.instance == instance && entry.lifecycle)
                    entry.lifecycle->onReady();
            }
        }
    }
}

void ServiceRegistry::removeKey(std::type_index key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Move the instance out first so a lookup from inside onClose cannot see it half-removed.
    std::shared_ptr<void> instance = std::move(it->second.instance);
    Lifecycle *lifecycle = std::exchange(it->second.lifecycle, nullptr);
    it->second.ownerRoute.reset();
    // A recreatable lazy registration keeps its factory for the next lookup.
    if (!it->second.recreate || !it->second.factory)
        m_entries.erase(it);
    if (lifecycle)
        lifecycle->onClose();
    instance.reset();
}

} // namespace corvane::core
