#include "cli/unreadablereason.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krellix {

QByteArray unreadableReason(const QByteArray& path)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "is a folder, not a recording";
    if (!S_ISREG(status.st_mode))
        return "is not a regular file";
    // Not blocking: a file that turned into a named pipe meanwhile must not hold the reason up.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return "is not a demo recording of a protocol that is read (83, 84, 68 or 71)";
}

} // namespace krellix
