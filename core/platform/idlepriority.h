#pragma once

namespace krellix::platform {

// Puts the calling thread last in line for the processor (the highest nice value) and for the
// disk (the I/O idle class), so that the game and the desktop never wait for it. False when
// the system refused either.
bool moveThisThreadToIdlePriority();
// Puts the calling thread last in line for the disk only.
bool moveThisThreadToIdleDiskPriority();
// Back in line with the others for the disk (the usual best-effort class).
bool moveThisThreadToUsualDiskPriority();

} // namespace krellix::platform
