#include "core/platform/idlepriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace krellix::platform {

namespace {

// The kernel's I/O priority coding (linux/ioprio.h), which glibc does not wrap.
constexpr int IoprioWhoProcess = 1; // with a thread id, that thread alone
constexpr int IoprioClassBestEffort = 2;
constexpr int IoprioClassIdle = 3;
constexpr int IoprioUsualLevel = 4;
constexpr int IoprioClassShift = 13;
constexpr int IdleNiceness = 19;

} // namespace

bool moveThisThreadToIdlePriority()
{
    const bool nice = ::setpriority(PRIO_PROCESS, id_t(::gettid()), IdleNiceness) == 0;
    return moveThisThreadToIdleDiskPriority() && nice;
}

bool moveThisThreadToIdleDiskPriority()
{
    return ::syscall(SYS_ioprio_set, IoprioWhoProcess, ::gettid(),
                     IoprioClassIdle << IoprioClassShift) == 0;
}

bool moveThisThreadToUsualDiskPriority()
{
    return ::syscall(SYS_ioprio_set, IoprioWhoProcess, ::gettid(),
                     (IoprioClassBestEffort << IoprioClassShift) | IoprioUsualLevel) == 0;
}

} // namespace krellix::platform
