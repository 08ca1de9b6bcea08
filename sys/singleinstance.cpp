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

// A real folder of this user's, closed to everyone else: nobody else can put anything in it.
bool isPrivateFolder(const QString& folder)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// A folder open to other users (the shared temporary folder, a runtime folder that is not the
// user's own): the lock and the socket go into a private folder there. Anything another user
// put under its name (a link, a folder of their own) is not used.
QString privateFolderIn(const QString& shared)
{
    const QString folder = shared + QStringLiteral("/krellix-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700); // an existing one is checked alike
    return isPrivateFolder(folder) ? folder : QString();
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
    QString folder;
    if (!runtime.isEmpty() && QDir(runtime).exists())
        folder = isPrivateFolder(runtime) ? runtime : privateFolderIn(runtime);
    if (folder.isEmpty())
        folder = privateFolderIn(QDir::tempPath());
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
