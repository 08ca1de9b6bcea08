#pragma once

namespace krellix::platform {

// Sets the allocator up for the program's process (the window and the details readers);
// called once, first thing in the process.
void tuneAllocator();

// Hands the memory freed in the heap back to the system, as after a large structure was
// replaced by the next of about its size while nothing is going to build another soon.
void returnFreedMemory();

} // namespace krellix::platform
