/*
 * Root is not held back by permission bits, so for root the constructor sets the immutable
 * attribute and for others it takes away the write permission; the destructor undoes this only
 * where it worked.
 */
#include "tests/readonlyfolder.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace krellix::test {

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path))
{
    made_ = ::geteuid() == 0 ? setImmutable(true) : ::chmod(path_.constData(), 0500) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (made_ && (::geteuid() == 0 ? !setImmutable(false) : ::chmod(path_.constData(), 0700) != 0))
        ADD_FAILURE() << "could not make " << path_.constData() << " writable again";
}

bool ReadOnlyFolder::setImmutable(bool on)
{
    const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Setting replaces the whole set of flags, so those just read are passed back with this
        // one bit changed.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace krellix::test
