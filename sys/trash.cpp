#include "sys/trash.h"

#include "core/platform/homefolder.h"
#include "core/platform/systemtext.h"
#include "sys/posixfs.h"

#include <sys/stat.h>

#include <ctime>

namespace krellix {

namespace {

using posix::joinPath;
using posix::nameOf;
using posix::parentOf;
using posix::realPath;
using posix::UniqueFd;

// How many "name.N" a trash may already hold before trashing gives up.
constexpr int MaxNameTries = 10000;

// A trash folder and where the original paths it records are relative to: nothing for the
// home trash, which records absolute paths; the top of the file system for the others, so
// that a disk mounted elsewhere can still put its items back.
struct TrashFolder
{
    QByteArray root;
    QByteArray pathBase;
};

QByteArray dataHome()
{
    const char* configured = std::getenv("XDG_DATA_HOME");
    if (configured && configured[0] == '/')
        return configured;
    const QByteArray home = platform::encodeSystemText(platform::homeFolder());
    return home.startsWith('/') ? home + "/.local/share" : QByteArray();
}

// Creates the folder and any missing folders above it; false when it is not a folder then.
bool makePath(const QByteArray& path, mode_t mode)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), mode);
    struct stat info;
    if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST)
        return false;
    if (::stat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// A trash at the top of a shared file system must be the user's own folder, never a link
// that someone else laid there.
bool makeOwnFolder(const QByteArray& path)
{
    struct stat info;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool makeTrash(const QByteArray& root, bool ownFolder)
{
    return (ownFolder ? makeOwnFolder(root) : makePath(root, 0700)) &&
           makePath(root + "/files", 0700) && makePath(root + "/info", 0700);
}

// The highest folder above `folder` on the same file system.
QByteArray topOfFileSystem(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray up = parentOf(folder);
        struct stat info;
        if (::stat(up.constData(), &info) != 0 || info.st_dev != device)
            break;
        folder = up;
    }
    return folder;
}

// The trash of the file system at `top`: the administrator's shared ".Trash" when it is a
// real folder with the sticky bit, else the user's own ".Trash-<uid>".
bool topTrash(const QByteArray& top, TrashFolder& trash)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray shared = joinPath(top, ".Trash");
    struct stat info;
    if (::lstat(shared.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_ISVTX)) {
        trash = {joinPath(shared, uid), top};
        if (makeTrash(trash.root, true))
            return true;
    }
    trash = {joinPath(top, ".Trash-" + uid), top};
    return makeTrash(trash.root, true);
}

bool chooseTrash(const QByteArray& folder, dev_t device, TrashFolder& trash)
{
    const QByteArray home = dataHome();
    struct stat info;
    if (!home.isEmpty() && makePath(home, 0700) && ::stat(home.constData(), &info) == 0 &&
        info.st_dev == device) {
        trash = {home + "/Trash", {}};
        return makeTrash(trash.root, false);
    }
    return topTrash(topOfFileSystem(folder, device), trash);
}

// What the info file records as the item's place: percent-encoded bytes, as in a URL.
QByteArray recordedPath(const QByteArray& original, const QByteArray& pathBase)
{
    const QByteArray path = pathBase.isEmpty() ? original
                            : pathBase == "/"  ? original.mid(1)
                                               : original.mid(pathBase.size() + 1);
    return path.toPercentEncoding("/");
}

QByteArray localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray(text, qsizetype(length));
}

// Removes a file without losing the errno of the failure that led here.
void removeKeepingError(const QByteArray& path)
{
    const int error = errno;
    ::unlink(path.constData());
    errno = error;
}

// The info file is written first and only then the item moved: an item in the trash
// without its info could never be put back.
ChosenOutcome trashInto(const TrashFolder& trash, const ChosenItem& item,
                        const QByteArray& original)
{
    const QByteArray info = "[Trash Info]\nPath=" + recordedPath(original, trash.pathBase) +
                            "\nDeletionDate=" + localTimeNow() + "\n";
    const UniqueFd files(
        ::open((trash.root + "/files").constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!files)
        return ChosenOutcome::Failed;
    const QByteArray name = nameOf(item.path());
    for (int attempt = 1; attempt <= MaxNameTries; ++attempt) {
        const QByteArray trashedName =
            attempt == 1 ? name : name + '.' + QByteArray::number(attempt);
        const QByteArray infoPath = trash.root + "/info/" + trashedName + ".trashinfo";
        UniqueFd infoFile(::open(infoPath.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile && errno == EEXIST)
            continue;
        if (!infoFile)
            return ChosenOutcome::Failed;
        if (!posix::writeAll(infoFile.get(), info.constData(), info.size()) || !infoFile.close()) {
            removeKeepingError(infoPath);
            return ChosenOutcome::Failed;
        }
        const ChosenOutcome moved = moveChosen(item, files.get(), trashedName);
        if (moved == ChosenOutcome::Done)
            return moved;
        const bool nameTaken = moved == ChosenOutcome::Failed && errno == EEXIST;
        removeKeepingError(infoPath);
        // An item left in the trash without its info keeps its name.
        if (!nameTaken)
            return moved;
    }
    errno = EEXIST;
    return ChosenOutcome::Failed;
}

} // namespace

ChosenOutcome MoveToTrash(const ChosenItem& item)
{
    if (!item.exists()) {
        errno = item.error();
        return ChosenOutcome::Failed;
    }
    // The item's place without links, as the desktop will want to put it back.
    const QByteArray folder = realPath(parentOf(item.path()));
    struct stat folderInfo;
    if (folder.isEmpty() || ::stat(folder.constData(), &folderInfo) != 0)
        return errno == ENOENT ? ChosenOutcome::Changed : ChosenOutcome::Failed;
    if (folderInfo.st_dev != item.device()) {
        errno = EBUSY; // the item is a mount point: it cannot leave its place
        return ChosenOutcome::Failed;
    }
    TrashFolder trash;
    if (!chooseTrash(folder, item.device(), trash))
        return ChosenOutcome::Failed;
    return trashInto(trash, item, joinPath(folder, nameOf(item.path())));
}

} // namespace krellix
