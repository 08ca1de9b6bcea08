#pragma once

namespace krellix::platform {

// Sets the allocator up for the program's process (the window and the details readers);
// called once, first thing in the process.
void tuneAllocator();

} // namespace krellix::platform
