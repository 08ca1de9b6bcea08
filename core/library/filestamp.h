#pragma once

#include <QByteArray>

#include <optional>

namespace krellix::library {

// What tells that a file is still the one read: its size and modification time, and what
// `touch` cannot copy, its inode and change time.
struct FileStamp
{
    qint64 size = 0;
    qint64 modifiedNs = 0; // nanoseconds since the epoch
    quint64 inode = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// A regular file as a path leads to it: its stamp, and whether other names lead to it too
// (another hard link, or the path is a symbolic link). A change made through another name is
// not reported by the watch of the demo folder.
struct FoundFile
{
    FileStamp stamp;
    bool hasOtherNames = false;
};

// The regular file at `path` (links followed); none when there is no such file.
std::optional<FoundFile> findFile(const QByteArray& path);

// Its stamp alone.
std::optional<FileStamp> fileStampOf(const QByteArray& path);

} // namespace krellix::library
