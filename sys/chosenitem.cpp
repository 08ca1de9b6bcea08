#include "sys/chosenitem.h"

#include "sys/posixfs.h"

#include <sys/stat.h>

#include <utility>

namespace krellix {

namespace {

using posix::nameOf;
using posix::UniqueFd;

bool isFolderEntry(int folderFd, const char* name)
{
    struct stat info;
    return ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

bool entryExists(int folderFd, const char* name)
{
    struct stat info;
    return ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Renames an entry without ever replacing one, also on file systems that cannot do so in one
// step: a file gets its second name first (which refuses an existing one by itself), a folder
// is renamed once the name was found free.
bool renameWithoutReplacing(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (!isFolderEntry(fromFd, from)) {
        if (::linkat(fromFd, from, toFd, to, 0) == 0) {
            if (::unlinkat(fromFd, from, 0) == 0)
                return true;
            const int error = errno;
            ::unlinkat(toFd, to, 0);
            errno = error;
            return false;
        }
        if (errno == EEXIST)
            return false;
    }
    if (entryExists(toFd, to)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from, toFd, to) == 0;
}

} // namespace

ChosenItem::ChosenItem(const QString& path) : path_(posix::itemPath(path))
{
    // O_PATH opens nothing of the item's content: a folder, a link or a named pipe alike.
    fd_ = ::open(path_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (fd_ >= 0 && ::fstat(fd_, &info) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    device_ = info.st_dev;
    inode_ = info.st_ino;
    folder_ = S_ISDIR(info.st_mode);
}

ChosenItem::~ChosenItem()
{
    release();
}

ChosenItem::ChosenItem(ChosenItem&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), error_(other.error_),
      device_(other.device_), inode_(other.inode_), folder_(other.folder_)
{
}

ChosenItem& ChosenItem::operator=(ChosenItem&& other) noexcept
{
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        device_ = other.device_;
        inode_ = other.inode_;
        folder_ = other.folder_;
    }
    return *this;
}

void ChosenItem::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ChosenItem::isEntry(int folderFd, const char* name) const
{
    struct stat info;
    return exists() && ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           info.st_dev == device_ && info.st_ino == inode_;
}

ChosenOutcome moveChosen(const ChosenItem& item, int toFolderFd, const QByteArray& toName)
{
    if (!item.exists()) {
        errno = item.error();
        return ChosenOutcome::Failed;
    }
    const UniqueFd folder = posix::openFolderOf(item.path());
    if (!folder)
        return errno == ENOENT ? ChosenOutcome::Changed : ChosenOutcome::Failed;
    const QByteArray name = nameOf(item.path());
    if (!item.isEntry(folder.get(), name.constData()))
        return ChosenOutcome::Changed;
    if (!renameWithoutReplacing(folder.get(), name.constData(), toFolderFd, toName.constData()))
        return ChosenOutcome::Failed;
    if (item.isEntry(toFolderFd, toName.constData()))
        return ChosenOutcome::Done;
    // Swapped in the moment between the check and the rename: the other item goes back.
    renameWithoutReplacing(toFolderFd, toName.constData(), folder.get(), name.constData());
    return ChosenOutcome::Changed;
}

} // namespace krellix
