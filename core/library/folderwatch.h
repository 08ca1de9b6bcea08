#pragma once

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct inotify_event;

namespace krellix::library {

// Folders the kernel reports changes of: every name added to, removed from, renamed in or
// written to in a watched folder, and the folder's own removal, move or change of access. A later
// scan asks what changed instead of reading every folder again. The watch also knows which
// files of its folders were written to and not closed since: recordings still being written.
class FolderWatch
{
public:
    // Reports that arrived since the last take().
    struct Changes
    {
        // The kernel dropped reports: anything may have changed.
        bool overflowed = false;
        // Folders changed as a whole (moved, removed, their access changed).
        std::unordered_set<int> wholeFolders;
        // The names that changed in each folder, by its watch number; a name may come twice.
        std::unordered_map<int, std::vector<QByteArray>> names;
    };

    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False when the system gave no watch (too many in use).
    explicit operator bool() const { return fd_ >= 0; }

    // Watches the open folder `folderFd`: changes from now on are reported. The folder's watch
    // number, the same for as long as it is watched, or -1 when it cannot be watched.
    int watch(int folderFd);
    // The same for names coming into and going from the folder, and its own removal or move,
    // only: what is written in its files is not reported.
    int watchNames(int folderFd);
    // Stops watching a folder that is no longer wanted.
    void unwatch(int watch);
    // The reports that arrived since the last take(), those that collect() gathered included.
    Changes take();

    // True when the watch saw the file `name` of the folder `watch` written to or made, and
    // not closed since: as far as the reports tell, it is still being written.
    bool isBeingWritten(int watch, const QByteArray& name) const;
    // True when some file of the folder is, as isBeingWritten() tells.
    bool hasFilesBeingWritten(int watch) const;
    // The file is known to be closed after all (made without being opened, as a link is).
    void forgetWriting(int watch, const QByteArray& name);

    // Readable while reports wait to be collected or taken.
    int descriptor() const { return fd_; }
    // Gathers the reports that arrived, keeping them for the next take(). True when one of
    // them tells of a change that is complete: a file created or written to is complete only
    // once it is closed (a recording still being written is not yet a demo to show), except
    // that a file not known to be written that now is makes a change (it was closed, or
    // opened before the watch began: a listing may show it).
    bool collect();

private:
    // Reads the waiting reports into `changes`; true as collect() says.
    bool readInto(Changes& changes);
    // Keeps up what is known of the files being written; true when a file began to be.
    bool noteWriting(const inotify_event& report);

    int fd_ = -1;
    Changes collected_;
    // By watch number, the names of the files being written.
    std::unordered_map<int, QSet<QByteArray>> written_;
    std::unordered_set<int> namesOnly_; // the watches of watchNames()
    // A file being written that left its name: the name it comes to, if one is reported.
    uint32_t movingCookie_ = 0;
};

} // namespace krellix::library
