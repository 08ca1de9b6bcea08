#include "core/library/folderwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace krellix::library {

namespace {

// A file written to counts as changed: what a recording holds is read again.
constexpr uint32_t NameChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE;
constexpr uint32_t FolderChanges = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t NamesOnly = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// Reports of no complete change: a file whose writer has not closed it yet (its IN_CLOSE_WRITE
// follows), and a watch ended because a scan no longer lists its folder.
constexpr uint32_t NoChangeYet = IN_CREATE | IN_MODIFY | IN_IGNORED;

} // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FolderWatch::watch(int folderFd)
{
    if (fd_ < 0)
        return -1;
    // The kernel watches by path; the open folder's own entry names exactly that folder.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", folderFd);
    return ::inotify_add_watch(fd_, path, NameChanges | FolderChanges | IN_ONLYDIR);
}

int FolderWatch::watchNames(int folderFd)
{
    if (fd_ < 0)
        return -1;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", folderFd);
    return ::inotify_add_watch(fd_, path, NamesOnly | FolderChanges | IN_ONLYDIR);
}

void FolderWatch::unwatch(int watch)
{
    if (fd_ >= 0)
        ::inotify_rm_watch(fd_, watch);
}

FolderWatch::Changes FolderWatch::take()
{
    Changes changes = std::exchange(collected_, {});
    readInto(changes);
    return changes;
}

bool FolderWatch::collect()
{
    return readInto(collected_);
}

bool FolderWatch::readInto(Changes& changes)
{
    bool complete = false;
    if (fd_ < 0)
        return complete;
    alignas(inotify_event) char reports[64 * 1024];
    for (;;) {
        const ssize_t filled = ::read(fd_, reports, sizeof reports);
        if (filled < 0 && errno == EINTR)
            continue;
        if (filled <= 0)
            return complete;
        for (ssize_t at = 0; at < filled;) {
            const auto* report = reinterpret_cast<const inotify_event*>(reports + at);
            at += ssize_t(sizeof(inotify_event) + report->len);
            if (!(report->mask & NoChangeYet) || (report->mask & IN_ISDIR))
                complete = true;
            if (report->mask & IN_Q_OVERFLOW) {
                changes.overflowed = true;
            } else if (report->len > 0) {
                // A file being written reports every write: the name is kept once, not once
                // per write, however long the recording lasts.
                std::vector<QByteArray>& names = changes.names[report->wd];
                if (names.empty() || names.back() != report->name)
                    names.emplace_back(report->name);
            } else {
                changes.wholeFolders.insert(report->wd); // the folder itself, or its watch gone
            }
        }
    }
}

} // namespace krellix::library
