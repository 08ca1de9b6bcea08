#include "core/library/folderwatch.h"

#include "core/library/replaynames.h"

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
    const int watch = ::inotify_add_watch(fd_, path, NamesOnly | FolderChanges | IN_ONLYDIR);
    if (watch >= 0)
        namesOnly_.insert(watch);
    return watch;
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

bool FolderWatch::isBeingWritten(int watch, const QByteArray& name) const
{
    const auto folder = written_.find(watch);
    return folder != written_.end() && folder->second.contains(name);
}

bool FolderWatch::hasFilesBeingWritten(int watch) const
{
    return written_.contains(watch);
}

void FolderWatch::forgetWriting(int watch, const QByteArray& name)
{
    const auto folder = written_.find(watch);
    if (folder != written_.end() && folder->second.remove(name) && folder->second.isEmpty())
        written_.erase(folder);
}

bool FolderWatch::noteWriting(const inotify_event& report)
{
    if (report.len == 0) {
        if (report.mask & IN_IGNORED) { // the folder is watched no longer
            written_.erase(report.wd);
            namesOnly_.erase(report.wd);
        }
        return false;
    }
    // Without the reports of writes and closes, files made are not known to be written.
    if ((report.mask & IN_ISDIR) || namesOnly_.contains(report.wd))
        return false;
    const QByteArray name(report.name);
    const auto begins = [&] {
        QSet<QByteArray>& written = written_[report.wd];
        const qsizetype before = written.size();
        written.insert(name);
        return written.size() > before;
    };
    if (report.mask & (IN_CREATE | IN_MODIFY))
        return begins() && (report.mask & IN_MODIFY);
    // A file moved while being written is still being written under its new name.
    if (report.mask & IN_MOVED_TO) {
        const bool moving = report.cookie != 0 && report.cookie == movingCookie_;
        movingCookie_ = 0;
        forgetWriting(report.wd, name); // a file it replaced keeps being written under no name
        if (moving)
            begins();
        return false;
    }
    if (report.mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM)) {
        const bool wasWritten = isBeingWritten(report.wd, name);
        forgetWriting(report.wd, name);
        if (report.mask & IN_MOVED_FROM)
            movingCookie_ = wasWritten ? report.cookie : 0;
    }
    return false;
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
            // What Krellix writes for the game to play changes nothing the tree shows.
            if (report->len > 0 &&
                isReplayFileName(QByteArrayView(static_cast<const char*>(report->name))))
                continue;
            if (noteWriting(*report) || !(report->mask & NoChangeYet) || (report->mask & IN_ISDIR))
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
