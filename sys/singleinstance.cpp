#include "sys/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krellix {

namespace {

// The shared temporary folder is open to every user: the lock goes into a folder there that
// must be a real folder of this user's, closed to everyone else. Anything another user put
// under that name (a link, a folder of their own) is not used.
QString privateTempFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/krellix-%1").arg(::geteuid());
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700); // an existing one is checked like a new one
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

// Opens a lock file without following a link (a link would create or lock a file elsewhere)
// and keeps it only when it is a plain file of this user: a lock file that someone else owns
// could be held by them to keep Krellix from starting. Never blocks, even on a pipe.
int openOwnLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Lock
{
    Taken,
    HeldByAnother,
    Unusable
};

Lock takeLock(const QString& path, int& fd)
{
    if (path.isEmpty())
        return Lock::Unusable;
    const int candidate = openOwnLockFile(path);
    if (candidate < 0)
        return Lock::Unusable;
    if (::flock(candidate, LOCK_EX | LOCK_NB) == 0) {
        fd = candidate;
        return Lock::Taken;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(candidate);
    return held ? Lock::HeldByAnother : Lock::Unusable;
}

} // namespace

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString SingleInstance::lockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        !runtime.isEmpty() && QDir(runtime).exists() ? runtime : privateTempFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/krellix-%1.lock").arg(::geteuid());
}

QString SingleInstance::fallbackLockPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/krellix");
    if (!QDir().mkpath(folder))
        return {};
    return folder + QStringLiteral("/krellix.lock");
}

bool SingleInstance::acquire()
{
    if (fd_ >= 0)
        return true;
    for (const QString& path : {lockPath(), fallbackLockPath()}) {
        switch (takeLock(path, fd_)) {
        case Lock::Taken:
            return true;
        case Lock::HeldByAnother:
            return false;
        case Lock::Unusable:
            break;
        }
    }
    return true; // no place for a lock at all: never refuse to start because of it
}

} // namespace krellix
