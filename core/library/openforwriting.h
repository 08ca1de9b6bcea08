#pragma once

namespace krellix::library {

// Whether a file is open for writing, in any program, as the system tells: a recording that
// the game or a download is still writing.
enum class OpenForWriting
{
    No,
    Yes,
    // The system does not say: a file of another user (unless this is the superuser), a file
    // system that keeps no leases, or no regular file.
    Unknown
};

// Asks about the file `name` in the open folder `folderFd` (or AT_FDCWD and a path); a link
// is followed, and one that leads nowhere is no file open for writing.
OpenForWriting openForWriting(int folderFd, const char* name);

} // namespace krellix::library
