#include "sys/fileops.h"
#include "core/dialogs.h"
#include "core/platform/systemtext.h"
#include "sys/posixfs.h"
#include "sys/trash.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>
#include <system_error>

namespace krellix {

namespace {

using posix::itemPath;
using posix::nameOf;
using posix::nativePath;
using posix::parentOf;
using posix::RawEntry;
using posix::realPath;
using posix::UniqueFd;

// The root, "." and ".." name no item of a folder of its own.
bool namesItem(const QByteArray& path)
{
    const QByteArray name = nameOf(path);
    return !name.isEmpty() && name != "." && name != "..";
}

// The system's own words for a failure, in the user's language.
QString reasonFor(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

// The stand-in shell tells the user itself why an operation failed, when it has a window to
// talk through.
bool reportFailure(Dialogs* owner, const QString& text, const QString& title)
{
    if (owner)
        owner->messageBox(text, MB_ICONWARNING, title);
    return false;
}

bool copyFailed(Dialogs* owner, const QByteArray& from, const QByteArray& to, const QString& reason)
{
    return reportFailure(
        owner,
        QStringLiteral("Cannot copy “%1” to “%2”: %3.")
            .arg(platform::decodeSystemText(from), platform::decodeSystemText(to), reason),
        QStringLiteral("Copy"));
}

// Removes the entry `name` of the folder `parentFd`, a folder with everything in it. Links
// are removed, never followed.
bool removeItem(int parentFd, const char* name)
{
    if (::unlinkat(parentFd, name, 0) == 0)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    {
        platform::DirectoryReader folder(parentFd, name, O_NOFOLLOW);
        std::vector<RawEntry> entries;
        if (!posix::readAll(folder, entries))
            return false;
        for (const RawEntry& entry : entries) {
            if (!removeItem(folder.fd(), entry.name.constData()))
                return false;
        }
    }
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// Removes the chosen item while its path names it. The check and the removal cannot be one
// step: what the program removes for good is its own files, which nobody swaps.
ChosenOutcome removeChosen(const ChosenItem& item)
{
    if (!item.exists()) {
        errno = item.error();
        return ChosenOutcome::Failed;
    }
    const UniqueFd folder = posix::openFolderOf(item.path());
    const QByteArray name = nameOf(item.path());
    if (!folder || !item.isEntry(folder.get(), name.constData()))
        return ChosenOutcome::Changed;
    return removeItem(folder.get(), name.constData()) ? ChosenOutcome::Done : ChosenOutcome::Failed;
}

// True when `destination` is the folder `source` or lies inside it.
bool liesInside(const QByteArray& destination, const QByteArray& source)
{
    const QByteArray folder = realPath(source);
    const QByteArray parent = realPath(parentOf(destination));
    if (folder.isEmpty() || parent.isEmpty())
        return false;
    const QByteArray target = (parent == "/" ? parent : parent + '/') + nameOf(destination);
    return target == folder || target.startsWith(folder == "/" ? folder : folder + '/');
}

// Copies one item, a folder with everything in it, links as links, keeping permissions and
// times. What the copy made is removed again when it fails or is cancelled.
class TreeCopy
{
public:
    TreeCopy(QByteArray source, QByteArray destination)
        : source_(std::move(source)), destination_(std::move(destination))
    {
    }

    // Lists what is to be copied; false with errno set when the source cannot be read whole.
    bool plan(const struct stat& top) { return addItem(QByteArray(), top); }
    qint64 totalBytes() const { return total_; }

    bool run(Progress* progress)
    {
        progress_ = progress;
        if (copyAll())
            return true;
        if (createdTop_)
            removeItem(AT_FDCWD, destination_.constData());
        return false;
    }
    // Why a run failed: the user cancelled it, or the system said no with error().
    bool cancelled() const { return cancelled_; }
    int error() const { return error_; }

private:
    struct Item
    {
        QByteArray relative; // empty for the top item, else "/folder/name"
        struct stat info;
    };

    static constexpr qint64 ChunkSize = 1 << 20;

    bool addItem(const QByteArray& relative, const struct stat& info)
    {
        items_.push_back({relative, info});
        if (S_ISREG(info.st_mode)) {
            total_ += info.st_size;
            return true;
        }
        if (S_ISLNK(info.st_mode))
            return true;
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTSUP; // sockets, pipes and devices are not copied
            return false;
        }

        std::vector<Item> children;
        {
            platform::DirectoryReader folder(AT_FDCWD, (source_ + relative).constData(),
                                             O_NOFOLLOW);
            std::vector<RawEntry> entries;
            if (!posix::readAll(folder, entries))
                return false;
            for (const RawEntry& entry : entries) {
                Item child{relative + '/' + entry.name, {}};
                if (::fstatat(folder.fd(), entry.name.constData(), &child.info,
                              AT_SYMLINK_NOFOLLOW) != 0)
                    return false;
                children.push_back(std::move(child));
            }
        }
        for (const Item& child : children) {
            if (!addItem(child.relative, child.info))
                return false;
        }
        return true;
    }

    bool copyAll()
    {
        for (const Item& item : items_) {
            const QByteArray from = source_ + item.relative;
            const QByteArray to = destination_ + item.relative;
            bool copied = false;
            if (S_ISDIR(item.info.st_mode))
                copied = made(::mkdir(to.constData(), 0700) == 0);
            else if (S_ISLNK(item.info.st_mode))
                copied = copyLink(from, to, item.info);
            else
                copied = copyFile(from, to, item.info);
            if (!copied) {
                error_ = errno;
                return false;
            }
            if (!advance())
                return false;
        }
        finishFolders();
        return true;
    }

    // Notes that the top item exists and is ours to remove.
    bool made(bool created)
    {
        createdTop_ = createdTop_ || created;
        return created;
    }

    bool advance()
    {
        cancelled_ = progress_ && !progress_->advance(done_);
        return !cancelled_;
    }

    static std::array<timespec, 2> timesOf(const struct stat& info)
    {
        return {info.st_atim, info.st_mtim};
    }

    bool copyFile(const QByteArray& from, const QByteArray& to, const struct stat& info)
    {
        UniqueFd in(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in)
            return false;
        UniqueFd out(
            ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!made(bool(out)))
            return false;
        if (buffer_.empty())
            buffer_.resize(ChunkSize);
        for (;;) {
            const ssize_t count = ::read(in.get(), buffer_.data(), buffer_.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 || (count > 0 && !posix::writeAll(out.get(), buffer_.data(), count)))
                return false;
            if (count == 0)
                break;
            done_ += count;
            if (!advance())
                return false;
        }
        // Permissions and times are kept where the file system can hold them.
        ::fchmod(out.get(), info.st_mode & 07777);
        const auto times = timesOf(info);
        ::futimens(out.get(), times.data());
        return out.close();
    }

    bool copyLink(const QByteArray& from, const QByteArray& to, const struct stat& info)
    {
        QByteArray target(qsizetype(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (length >= target.size())
            errno = EAGAIN; // changed since it was listed
        if (length < 0 || length >= target.size())
            return false;
        target.truncate(length);
        if (!made(::symlink(target.constData(), to.constData()) == 0))
            return false;
        const auto times = timesOf(info);
        ::utimensat(AT_FDCWD, to.constData(), times.data(), AT_SYMLINK_NOFOLLOW);
        return true;
    }

    // A folder's permissions and times are set once it is filled, inner folders first: a
    // read-only folder could not be filled, and filling it changes its time.
    void finishFolders()
    {
        for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
            if (!S_ISDIR(item->info.st_mode))
                continue;
            const QByteArray to = destination_ + item->relative;
            ::chmod(to.constData(), item->info.st_mode & 07777);
            const auto times = timesOf(item->info);
            ::utimensat(AT_FDCWD, to.constData(), times.data(), 0);
        }
    }

    QByteArray source_, destination_;
    std::vector<Item> items_;
    qint64 total_ = 0, done_ = 0;
    Progress* progress_ = nullptr;
    bool createdTop_ = false;
    bool cancelled_ = false;
    int error_ = 0;
    std::vector<char> buffer_;
};

} // namespace

bool CopyPath(const QString& source, const QString& destination, long flags, Dialogs* owner)
{
    const QByteArray from = itemPath(source), to = itemPath(destination);
    struct stat top;
    if (!namesItem(from))
        return copyFailed(owner, from, to, reasonFor(EINVAL));
    if (::lstat(from.constData(), &top) != 0)
        return copyFailed(owner, from, to, reasonFor(errno));

    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0) {
        if (owner && !(flags & FOF_NOCONFIRMATION)) {
            const QFileInfo target(platform::decodeSystemText(to));
            owner->messageBox(
                QStringLiteral("Cannot copy: an item named “%1” already exists in %2.")
                    .arg(target.fileName(), target.absolutePath()),
                MB_ICONINFORMATION, QStringLiteral("Copy"));
        }
        return false;
    }
    if (errno != ENOENT)
        return copyFailed(owner, from, to, reasonFor(errno));
    if (S_ISDIR(top.st_mode) && liesInside(to, from))
        return copyFailed(owner, from, to, QStringLiteral("the destination lies inside it"));

    TreeCopy copy(from, to);
    if (!copy.plan(top))
        return copyFailed(owner, from, to, reasonFor(errno));
    std::unique_ptr<Progress> progress;
    if (owner && !(flags & FOF_SILENT))
        progress = owner->beginProgress(QStringLiteral("Copying"), copy.totalBytes());
    if (copy.run(progress.get()))
        return true;
    progress.reset();
    return !copy.cancelled() && copyFailed(owner, from, to, reasonFor(copy.error()));
}

bool DeletePath(const QString& path, long flags, Dialogs* owner)
{
    return DeleteChosen(ChosenItem(path), flags, owner) == ChosenOutcome::Done;
}

ChosenOutcome DeleteChosen(const ChosenItem& item, long flags, Dialogs* owner)
{
    const bool toTrash = flags & FOF_ALLOWUNDO;
    ChosenOutcome outcome = ChosenOutcome::Failed;
    if (!namesItem(item.path()))
        errno = EINVAL;
    else if (toTrash)
        outcome = MoveToTrash(item);
    else
        outcome = removeChosen(item);
    if (outcome != ChosenOutcome::Failed)
        return outcome;
    const int error = errno;
    // Deletion asks nothing, but says why it could not be done.
    const QString text = toTrash ? QStringLiteral("Cannot move “%1” to the trash: %2.")
                                 : QStringLiteral("Cannot delete “%1”: %2.");
    reportFailure(owner, text.arg(platform::decodeSystemText(item.path()), reasonFor(error)),
                  QStringLiteral("Delete"));
    return outcome;
}

bool RenamePath(const QString& source, const QString& destination, long /*flags*/,
                Dialogs* /*owner: a rename that never replaces has nothing to ask*/)
{
    return RenameChosen(ChosenItem(source), destination) == ChosenOutcome::Done;
}

ChosenOutcome RenameChosen(const ChosenItem& item, const QString& destination)
{
    const QByteArray to = itemPath(destination);
    const UniqueFd folder = posix::openFolderOf(to);
    if (!folder)
        return ChosenOutcome::Failed;
    return moveChosen(item, folder.get(), nameOf(to));
}

} // namespace krellix
