/*
 * Keeps a running total of the usable bytes in heap blocks and the highest value it has reached.
 * With KRELLIX_COUNT_HEAP defined, the C allocation functions are replaced by wrappers that pass
 * each call on to glibc and book its block in or out. A measurement calls start() first and peak()
 * afterwards, which subtracts the total noted at the start; without the macro the totals stay 0.
 */
#include "bench/heapcounter.h"

#include <atomic>

#include <malloc.h>

namespace {

std::atomic<std::ptrdiff_t> held{0};
std::atomic<std::ptrdiff_t> highest{0};
std::atomic<std::ptrdiff_t> base{0};

[[maybe_unused]] void gained(void* block)
{
    if (!block)
        return;
    const std::ptrdiff_t now = held += std::ptrdiff_t(malloc_usable_size(block));
    std::ptrdiff_t peak = highest.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so if now is 500 and another thread has just stored 600, the
    // loop ends and keeps 600.
    while (now > peak && !highest.compare_exchange_weak(peak, now)) {
    }
}

[[maybe_unused]] void lost(void* block)
{
    if (block)
        held -= std::ptrdiff_t(malloc_usable_size(block));
}

} // namespace

#ifdef KRELLIX_COUNT_HEAP

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

extern "C" {

void* malloc(size_t size)
{
    void* block = __libc_malloc(size);
    gained(block);
    return block;
}

void* calloc(size_t count, size_t size)
{
    void* block = __libc_calloc(count, size);
    gained(block);
    return block;
}

void* realloc(void* block, size_t size)
{
    // Booked out first, because the block's size can't be asked for once it has been moved or
    // freed.
    lost(block);
    void* moved = __libc_realloc(block, size);
    // A null result with a nonzero size means the old block is still held, so it is booked in
    // again.
    gained(moved ? moved : (size != 0 ? block : nullptr));
    return moved;
}

void* memalign(size_t alignment, size_t size)
{
    void* block = __libc_memalign(alignment, size);
    gained(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    *out = memalign(alignment, size);
    return *out ? 0 : 12; // ENOMEM
}

void free(void* block)
{
    lost(block);
    __libc_free(block);
}

} // extern "C"

#endif

namespace krellix {

bool HeapCounter::counting()
{
#ifdef KRELLIX_COUNT_HEAP
    return true;
#else
    return false;
#endif
}

void HeapCounter::start()
{
    base = held.load();
    highest = held.load();
}

std::ptrdiff_t HeapCounter::peak()
{
    return highest.load() - base.load();
}

} // namespace krellix
