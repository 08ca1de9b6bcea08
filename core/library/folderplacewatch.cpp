/*
 * Waits for a folder to appear by watching the nearest existing folder above it for the next name
 * on the way down. The constructor picks that place and sets the watch, collect tells whether the
 * awaited name was reported, and watches tells whether the same place would be picked again. Once
 * a folder in between appears the nearest one is another, so watches turns false.
 */
#include "core/library/folderplacewatch.h"

#include "core/platform/systemtext.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace krellix::library {

namespace {

struct NearestFolder
{
    QString path;
    QString awaited;
    struct stat status
    {
    };
};

// The nearest folder above `folder` that is there, and the next name on the way down.
NearestFolder nearestFolderAbove(const QString& folder)
{
    NearestFolder nearest;
    // For "/a/b/demos" with just "/a" there, "/a/b" fails first, then "/a" is found and "b" is the
    // awaited name.
    for (QString below = folder; !below.isEmpty();) {
        const QFileInfo info(below);
        const QString above = info.path();
        // The root is its own parent, so the climb ends here with an empty path.
        if (above == below)
            break;
        if (::stat(platform::encodeSystemText(above).constData(), &nearest.status) == 0 &&
            S_ISDIR(nearest.status.st_mode)) {
            nearest.path = above;
            nearest.awaited = info.fileName();
            break;
        }
        below = above;
    }
    return nearest;
}

} // namespace

FolderPlaceWatch::FolderPlaceWatch(const QString& folder) : folder_(folder)
{
    const NearestFolder nearest = nearestFolderAbove(folder);
    if (nearest.path.isEmpty())
        return;
    const int fd = ::open(platform::encodeSystemText(nearest.path).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    // The folder opened is the one asked about, not one that took its place meanwhile.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == nearest.status.st_dev &&
        opened.st_ino == nearest.status.st_ino) {
        number_ = watch_.watchNames(fd);
        nearest_ = nearest.path;
        device_ = opened.st_dev;
        inode_ = opened.st_ino;
        awaited_ = nearest.awaited;
    }
    ::close(fd);
}

bool FolderPlaceWatch::watches(const QString& folder) const
{
    if (folder != folder_ || number_ < 0)
        return false;
    const NearestFolder nearest = nearestFolderAbove(folder);
    // Device and inode are compared besides the path, since a folder removed and made again has
    // the same path but is not the one watched.
    return nearest.path == nearest_ && nearest.status.st_dev == device_ &&
           nearest.status.st_ino == inode_;
}

bool FolderPlaceWatch::collect()
{
    const FolderWatch::Changes changes = watch_.take();
    // After an overflow reports are lost, and a whole-folder change names no entry, so both count
    // as a possible arrival.
    if (changes.overflowed || changes.wholeFolders.contains(number_))
        return true;
    const auto names = changes.names.find(number_);
    // In any letter case: the demo folder is found so (see demoFolderOf).
    return names != changes.names.end() &&
           std::any_of(names->second.begin(), names->second.end(), [this](const QByteArray& name) {
               return platform::decodeSystemText(name).compare(awaited_, Qt::CaseInsensitive) == 0;
           });
}

} // namespace krellix::library
