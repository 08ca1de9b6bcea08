#pragma once

#include <QByteArray>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace krellix::library {

// Folders the kernel reports changes of: every name added to, removed from, renamed in or
// written to in a watched folder, and the folder's own removal, move or change of access. A later
// scan asks what changed instead of reading every folder again.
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

    // Readable while reports wait to be collected or taken.
    int descriptor() const { return fd_; }
    // Gathers the reports that arrived, keeping them for the next take(). True when one of
    // them tells of a change that is complete: a file created or written to is complete only
    // once it is closed (a recording still being written is not yet a demo to show).
    bool collect();

private:
    // Reads the waiting reports into `changes`; true as collect() says.
    bool readInto(Changes& changes);

    int fd_ = -1;
    Changes collected_;
};

} // namespace krellix::library
