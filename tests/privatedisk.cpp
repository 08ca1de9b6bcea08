#include "tests/privatedisk.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace krellix::test {

namespace {

QByteArray fillerOf(const QByteArray& folder)
{
    return folder + "/.filler";
}

} // namespace

bool PrivateDisk::failed(const char* what)
{
    error_ = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                          QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool PrivateDisk::mount(const QString& folder, int kilobytes)
{
    folder_ = QFile::encodeName(folder);
    formerNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (formerNamespace_ < 0)
        return failed("the thread's mount namespace");
    // Private from the root down, so that nothing mounted here shows anywhere else.
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("a mount namespace of its own");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("private mounts");
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    if (::mount("krellix", folder_.constData(), "tmpfs", 0, options.constData()) != 0)
        return failed("a tmpfs");
    mounted_ = true;
    return true;
}

PrivateDisk::~PrivateDisk()
{
    if (mounted_)
        ::umount2(folder_.constData(), MNT_DETACH);
    if (formerNamespace_ >= 0) {
        // A thread that shares the namespace, started meanwhile, keeps the calling thread in it
        // until it has ended: the idle threads of Qt's pool are ended at once.
        QThreadPool::globalInstance()->waitForDone();
        QDeadlineTimer deadline(5000);
        while (::setns(formerNamespace_, CLONE_NEWNS) != 0 && errno == EINVAL &&
               !deadline.hasExpired())
            QThread::msleep(10);
        ::close(formerNamespace_);
    }
}

bool PrivateDisk::fill()
{
    const int file = ::open(fillerOf(folder_).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return failed("the filler");
    const std::vector<char> block(4096, 'x');
    // Blocks, then single bytes, until the disk takes no more.
    for (size_t size : {block.size(), size_t(1)})
        while (::write(file, block.data(), size) > 0) {
        }
    const bool full = errno == ENOSPC;
    ::close(file);
    return full || failed("filling");
}

bool PrivateDisk::makeRoom()
{
    return ::unlink(fillerOf(folder_).constData()) == 0 || failed("removing the filler");
}

bool PrivateDisk::makeReadOnly()
{
    return ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0 ||
           failed("mounting read-only");
}

} // namespace krellix::test
