#pragma once

#include <cstddef>

namespace krellix {

// Counts the bytes the program's heap hands out and takes back, through the C library's
// allocator, which every allocation of the program (Qt's and operator new's) goes through.
// Linked into a benchmark, it replaces the allocator's entry points for the whole process
// (built with KRELLIX_COUNT_HEAP).
class HeapCounter
{
public:
    // False in a build whose sanitizers own the allocator: every count is then 0.
    static bool counting();
    // Starts a new count: from now on, the peak is taken over what is allocated now.
    static void start();
    // The most bytes held at once beyond those held at start().
    static std::ptrdiff_t peak();
};

} // namespace krellix
