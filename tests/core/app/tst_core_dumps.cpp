#include "core/app/core_dumps.h"
#include "support/test_main.h"

#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

using namespace corvane::core;

class TestCoreDumps final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void disablingLeavesNoWayToDump();
};

// Once switched off, neither the soft nor the hard limit lets a core file be written, so code
// started later in the process cannot raise it again.
void TestCoreDumps::disablingLeavesNoWayToDump()
{
    const rlimit some{1024 * 1024, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &some);
    QVERIFY(!coreDumpsDisabled());

    QVERIFY(disableCoreDumps());
    QVERIFY(coreDumpsDisabled());
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &limit), 0);
    QCOMPARE(limit.rlim_cur, rlim_t(0));
    QCOMPARE(limit.rlim_max, rlim_t(0));
    // Only a privileged process may raise a hard limit again.
    if (::geteuid() != 0) {
        const rlimit raised{1024 * 1024, 1024 * 1024};
        QVERIFY(::setrlimit(RLIMIT_CORE, &raised) != 0);
    }
}

CORVANE_TEST_MAIN(TestCoreDumps)
#include "tst_core_dumps.moc"
