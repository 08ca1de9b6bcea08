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

// The stamp of the regular file at `path` (links followed); none when there is no such file.
std::optional<FileStamp> fileStampOf(const QByteArray& path);

} // namespace krellix::library
