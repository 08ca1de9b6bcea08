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
    // Stops watching a folder that is no longer wanted.
    void unwatch(int watch);
    Changes take();

private:
    int fd_ = -1;
};

} // namespace krellix::library
