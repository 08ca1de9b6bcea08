/*
 * Turns paths into the system's bytes and writes whole buffers to a descriptor, however many calls
 * that takes.
 */
#include "core/platform/nativefile.h"

#include "core/platform/systemtext.h"

#include <unistd.h>

#include <cerrno>

namespace krellix::platform {

QByteArray nativePath(const QString& path)
{
    return path.contains(QChar(u'\0')) ? QByteArray() : encodeSystemText(path);
}

bool writeAll(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::write(fd, data + done, size_t(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        // A short write only moves `done` on; the next round sends the rest.
        done += count;
    }
    return true;
}

} // namespace krellix::platform
