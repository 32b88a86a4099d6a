#include "core/app/core_dumps.h"

#include <sys/resource.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace corvane::core {

bool disableCoreDumps()
{
    bool done = true;
#if defined(__linux__)
    // Also stops a core pipe (systemd-coredump, apport), which RLIMIT_CORE alone does not.
    done = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0 && done;
}

bool coreDumpsDisabled()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0)
        return false;
#if defined(__linux__)
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
    return true;
#endif
}

} // namespace corvane::core
