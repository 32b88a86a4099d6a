#pragma once

#include "core/app/failure.h"
#include "core/app/lifecycle.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace corvane::core {

// The process's registry of services and controllers, by type. It is built once in main and
// handed to whoever needs to look things up; nothing reaches it through a global.
//
// An instance first looked up while a route is current belongs to that route and is removed
// (running its onClose) when the route leaves the stack, unless it was registered up front.
//
// A registry may have a parent: a session of the workspace keeps its own controllers in a
// registry of its own and finds everything it does not register itself (storage, vault, dialogs)
// in the window's. A type registered in both is found in the child.
class ServiceRegistry final
{
public:
    ServiceRegistry() = default;
    explicit ServiceRegistry(ServiceRegistry *parent)
        : m_parent(parent)
    {}
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // Registers an instance that lives as long as the registry. A second registration of the
    // same type is ignored and the first instance stays; the returned reference is the one kept.
    template<class T>
    T &put(std::unique_ptr<T> instance)
    {
        const auto key = std::type_index(typeid(T));
        if (auto it = m_entries.find(key); it != m_entries.end() && it->second.instance)
            return *static_cast<T *>(it->second.instance.get());
        if (!m_entries.contains(key))
            m_registrationOrder.emplace_back(key);
        Entry &entry = m_entries[key];
        entry.permanent = true;
        adopt<T>(entry, std::move(instance));
        return *static_cast<T *>(entry.instance.get());
    }

    // Registers a factory that runs on the first lookup. With recreate, a lookup after the
    // instance was removed builds a new one; without, the registration ends with the instance.
    // A permanent instance never belongs to the route that first looked it up.
    template<class T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory,
                 bool recreate = false,
                 bool permanent = false)
    {
        const auto key = std::type_index(typeid(T));
        if (m_entries.contains(key))
            return;
        m_registrationOrder.emplace_back(key);
        Entry &entry = m_entries[key];
        entry.recreate = recreate;
        entry.permanent = permanent;
        entry.factory
            = [this, factory = std::move(factory)](Entry &target) { adopt<T>(target, factory()); };
    }

    template<class T>
    bool isRegistered() const
    {
        return m_entries.contains(std::type_index(typeid(T)))
               || (m_parent && m_parent->isRegistered<T>());
    }

    // The registered instance; builds a lazy one on first use. Fails when nothing is registered.
    template<class T>
    T &find()
    {
        const auto key = std::type_index(typeid(T));
        auto it = m_entries.find(key);
        if (it == m_entries.end() && m_parent)
            return m_parent->find<T>();
        if (it == m_entries.end())
            throw Failure(QStringLiteral("%1 not found in the registry")
                              .arg(QString::fromLatin1(typeid(T).name())));
        Entry &entry = it->second;
        if (!entry.instance) {
            entry.ownerRoute = entry.permanent ? std::nullopt : m_currentRoute;
            entry.factory(entry);
        }
        return *static_cast<T *>(entry.instance.get());
    }

    // The instance when one is built, else null; never builds one.
    template<class T>
    T *findBuilt()
    {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            return m_parent ? m_parent->findBuilt<T>() : nullptr;
        if (!it->second.instance)
            return nullptr;
        return static_cast<T *>(it->second.instance.get());
    }

    // Removes the instance (running onClose). Lazy registrations with recreate keep their
    // factory for the next lookup.
    template<class T>
    void remove()
    {
        removeKey(std::type_index(typeid(T)));
    }

    // The router tells which route is current and which route has left the stack.
    void setCurrentRoute(std::optional<int> routeKey) { m_currentRoute = routeKey; }
    void routeClosed(int routeKey);

    // Runs onReady of instances built since the last call; the window calls it after a frame.
    void runReadyHooks();

    // Every type in the order it was first registered.
    const std::vector<std::type_index> &registrationOrder() const { return m_registrationOrder; }

private:
    struct Entry
    {
        std::function<void(Entry &)> factory;
        std::shared_ptr<void> instance;
        Lifecycle *lifecycle = nullptr;
        bool recreate = false;
        bool permanent = false;
        std::optional<int> ownerRoute;
    };

    template<class T>
    void adopt(Entry &entry, std::unique_ptr<T> instance)
    {
        T *raw = instance.release();
        if constexpr (std::is_base_of_v<QObject, T>) {
            // Deferred so an instance removed from inside one of its own slots is not freed
            // under its feet.
            entry.instance = std::shared_ptr<void>(raw, [](void *p) {
                if (QThread::currentThread()->loopLevel() > 0)
                    static_cast<T *>(p)->deleteLater();
                else
                    delete static_cast<T *>(p);
            });
        } else {
            entry.instance
                = std::shared_ptr<void>(raw, [](void *p) { delete static_cast<T *>(p); });
        }
        if constexpr (std::is_base_of_v<Lifecycle, T>) {
            entry.lifecycle = raw;
            raw->onInit();
            m_pendingReady.push_back(entry.instance);
        }
    }

    void removeKey(std::type_index key);

    ServiceRegistry *m_parent = nullptr;
    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::weak_ptr<void>> m_pendingReady;
    std::vector<std::type_index> m_registrationOrder;
    std::optional<int> m_currentRoute;
};

} // namespace corvane::core
