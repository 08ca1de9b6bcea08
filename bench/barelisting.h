#pragma once

#include <cstddef>

namespace krellix::bench {

// Counts the entries under a folder, reading every directory once with getdents64 and asking
// nothing about any entry: the least work that any listing of the folder must do.
// parentFd: an open folder or AT_FDCWD; name: the folder's name in it, or a whole path.
std::size_t countEntriesBelow(int parentFd, const char* name);

} // namespace krellix::bench
