#pragma once

namespace krellix {

// Sets the allocator up for the window's process; called once, first thing in the process.
void tuneAllocator();

} // namespace krellix
