#include "core/library/openforwriting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace krellix::library {

OpenForWriting openForWriting(int folderFd, const char* name)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Nothing there (a link that leads nowhere) is nothing being written.
    if (fd < 0)
        return errno == ENOENT ? OpenForWriting::No : OpenForWriting::Unknown;
    // The system gives a read lease only while no one holds the file open for writing. One who
    // opens it for writing before the lease is given back, a moment later, has this program
    // signalled: by a signal ignored unless handled, which nothing here handles, instead of the
    // one that would end the program.
    OpenForWriting open = OpenForWriting::Unknown;
    if (::fcntl(fd, F_SETSIG, SIGURG) == 0) {
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            open = OpenForWriting::No;
        } else if (errno == EAGAIN) {
            open = OpenForWriting::Yes;
        }
    }
    ::close(fd);
    return open;
}

} // namespace krellix::library
