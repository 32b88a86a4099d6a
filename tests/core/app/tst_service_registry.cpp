/*
 * Tests ServiceRegistry, which keeps one instance per type and hands it out through find<T>(). put
 * registers an instance at once, while lazyPut registers a factory that runs on the first lookup.
 * Probe and its two subclasses write their Lifecycle hooks into a shared Journal, so each test
 * reads from the journal which hooks ran and in what order; Plain, which has no hooks, is stored
 * the same way. The route tests fix that a lazily built instance belongs to the route current at
 * its first lookup and is closed and removed when that route closes.
 */
#include "core/app/failure.h"
#include "core/app/service_registry.h"
#include "support/test_main.h"

#include <QTest>

using corvane::core::Failure;
using corvane::core::Lifecycle;
using corvane::core::ServiceRegistry;

namespace {

// Records the lifecycle hooks of every instance into one shared journal.
struct Journal
{
    QStringList events;
};

class Probe : public QObject, public Lifecycle
{
public:
    Probe(Journal &journal, QString name)
        : m_journal(journal)
        , m_name(std::move(name))
    {}
    void onInit() override { m_journal.events << m_name + QStringLiteral(":init"); }
    void onReady() override { m_journal.events << m_name + QStringLiteral(":ready"); }
    void onClose() override { m_journal.events << m_name + QStringLiteral(":close"); }
    QString name() const { return m_name; }

private:
    // Held by reference, so the journal must outlive every probe; each test declares the journal
    // before the registry, and the registry is therefore destroyed first.
    Journal &m_journal;
    QString m_name;
};

class RouteController final : public Probe
{
    using Probe::Probe;
};
class Service final : public Probe
{
    using Probe::Probe;
};
class Plain final
{
public:
    int value = 0;
};

} // namespace

class TestServiceRegistry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRegistrationWins();
    void lookupOfUnregisteredTypeFails();
    void lazyInstanceIsBuiltOnceOnFirstLookup();
    void routeScopedInstanceClosesWithItsRoute();
    void recreatedAfterRemovalOnlyWhenAsked();
    void permanentInstanceSurvivesRouteClose();
    void readyHooksRunOnce();
};

void TestServiceRegistry::firstRegistrationWins()
{
    Journal journal;
    ServiceRegistry registry;
    // The second put hands back the instance already registered, not the one passed in.
    Service &first = registry.put(std::make_unique<Service>(journal, QStringLiteral("first")));
    Service &second = registry.put(std::make_unique<Service>(journal, QStringLiteral("second")));
    QCOMPARE(&first, &second);
    QCOMPARE(registry.find<Service>().name(), QStringLiteral("first"));
    // A lazy registration of an already registered type has no effect either.
    registry.lazyPut<Service>(
        [&] { return std::make_unique<Service>(journal, QStringLiteral("lazy")); });
    QCOMPARE(registry.find<Service>().name(), QStringLiteral("first"));
}

void TestServiceRegistry::lookupOfUnregisteredTypeFails()
{
    ServiceRegistry registry;
    QVERIFY(!registry.isRegistered<Plain>());
    // An unregistered type makes find throw Failure.
    QVERIFY_THROWS_EXCEPTION(Failure, registry.find<Plain>());
}

void TestServiceRegistry::lazyInstanceIsBuiltOnceOnFirstLookup()
{
    ServiceRegistry registry;
    int built = 0;
    registry.lazyPut<Plain>([&] {
        ++built;
        return std::make_unique<Plain>();
    });
    // The factory has not run at registration.
    QCOMPARE(built, 0);
    registry.find<Plain>().value = 7;
    QCOMPARE(registry.find<Plain>().value, 7);
    // Both lookups got the same instance: the value set through the first is seen by the second,
    // and the factory ran once.
    QCOMPARE(built, 1);
}

void TestServiceRegistry::routeScopedInstanceClosesWithItsRoute()
{
    Journal journal;
    ServiceRegistry registry;
    registry.lazyPut<RouteController>(
        [&] { return std::make_unique<RouteController>(journal, QStringLiteral("c")); });
    registry.setCurrentRoute(1);
    // The instance is built, and its init hook runs, while route 1 is current.
    registry.find<RouteController>();
    registry.setCurrentRoute(2);
    registry.routeClosed(2); // another route leaving does not touch it
    QCOMPARE(journal.events, QStringList({"c:init"}));
    registry.routeClosed(1);
    QCOMPARE(journal.events, QStringList({"c:init", "c:close"}));
    // After closing, the type is no longer registered, so a later find would throw.
    QVERIFY(!registry.isRegistered<RouteController>());
}

void TestServiceRegistry::recreatedAfterRemovalOnlyWhenAsked()
{
    Journal journal;
    ServiceRegistry registry;
    int built = 0;
    registry.lazyPut<RouteController>(
        [&] {
            // ++built inside the call numbers the instances c1, c2 and so on, in the order the
            // factory runs.
            return std::make_unique<RouteController>(journal, QStringLiteral("c%1").arg(++built));
        },
        /*recreate=*/true);
    registry.setCurrentRoute(1);
    QCOMPARE(registry.find<RouteController>().name(), QStringLiteral("c1"));
    registry.routeClosed(1);
    registry.setCurrentRoute(3);
    // With recreate set, the factory builds a fresh instance on the next lookup after the removal,
    // here while route 3 is current.
    QCOMPARE(registry.find<RouteController>().name(), QStringLiteral("c2"));
    QCOMPARE(journal.events, QStringList({"c1:init", "c1:close", "c2:init"}));
}

void TestServiceRegistry::permanentInstanceSurvivesRouteClose()
{
    Journal journal;
    ServiceRegistry registry;
    registry.setCurrentRoute(1);
    registry.put(std::make_unique<Service>(journal, QStringLiteral("s")));
    registry.find<Service>();
    // Registered directly rather than through a factory, the instance outlives the route that was
    // current and gets no close hook.
    registry.routeClosed(1);
    QVERIFY(registry.isRegistered<Service>());
    QCOMPARE(journal.events, QStringList({"s:init"}));
}

void TestServiceRegistry::readyHooksRunOnce()
{
    Journal journal;
    ServiceRegistry registry;
    registry.put(std::make_unique<Service>(journal, QStringLiteral("s")));
    registry.runReadyHooks();
    // The second call adds no second ready entry.
    registry.runReadyHooks();
    QCOMPARE(journal.events, QStringList({"s:init", "s:ready"}));
}

CORVANE_TEST_MAIN(TestServiceRegistry)
#include "tst_service_registry.moc"
