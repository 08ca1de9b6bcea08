#include "core/platform/memorysettings.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace krellix::platform {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // A refresh frees one library and builds the next, of about the same size. By default the
    // allocator maps large blocks afresh and hands freed memory back to the system, and
    // whether it does so depends on what was freed before: the same refresh of 20,000 demos
    // in one folder took 8 ms or 13 ms (processor time), the slow run with sixteen times the
    // page faults. Kept in the heap up to glibc's largest threshold, the freed blocks serve
    // the next refresh.
    constexpr int KeptBytes = 32 * 1024 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, KeptBytes);
    ::mallopt(M_TRIM_THRESHOLD, KeptBytes);
    // By default each details reader gets a heap of its own, whose freed memory neither the
    // window nor the other readers can use: the window with 200,000 demos' details read held
    // 70 to 83 MB. The window's heap and one for all the readers held it at 63 MB; the first
    // reading of 20,000 recordings took 0.7 s as before (one heap for all: 1.0 s).
    ::mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace krellix::platform
