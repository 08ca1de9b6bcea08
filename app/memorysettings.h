#pragma once

namespace krellix {

// Has the allocator keep the memory a refresh frees for the next refresh; called once, first
// thing in the process.
void keepFreedMemoryForRefreshes();

} // namespace krellix
