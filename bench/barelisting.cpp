/*
 * Walks a folder tree depth first with raw getdents64 reads and adds up the entries, a subfolder
 * counting as one plus what lies below it.
 */
#include "bench/barelisting.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace krellix::bench {

namespace {

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

std::size_t countEntriesBelow(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A subfolder that cannot be opened still counts as one entry, added by the caller.
    if (fd < 0)
        return 0;
    std::size_t count = 0;
    alignas(dirent64) char buffer[32 * 1024];
    for (;;) {
        const ssize_t filled = ::getdents64(fd, buffer, sizeof buffer);
        if (filled <= 0)
            break;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length. Stepping on before the test keeps the skip below from
            // meeting the same record forever.
            at += entry->d_reclen;
            if (isDotOrDotDot(entry->d_name))
                continue;
            ++count;
            if (entry->d_type == DT_DIR)
                count += countEntriesBelow(fd, entry->d_name);
        }
    }
    ::close(fd);
    return count;
}

} // namespace krellix::bench
