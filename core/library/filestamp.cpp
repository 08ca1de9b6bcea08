/*
 * Condenses what the system says of a path into a stamp that can be compared, with no result for a
 * missing file or anything that is not a regular file.
 */
#include "core/library/filestamp.h"

#include <sys/stat.h>

namespace krellix::library {

namespace {

std::optional<struct stat> regularFileStatus(const QByteArray& path)
{
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status;
}

FileStamp stampOf(const struct stat& status)
{
    const auto ns = [](const timespec& time) {
        // Seconds and the rest become one number: 2 s and 5 ns give 2000000005.
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{qint64(status.st_size), ns(status.st_mtim), quint64(status.st_ino),
                     ns(status.st_ctim)};
}

} // namespace

std::optional<FoundFile> findFile(const QByteArray& path)
{
    const std::optional<struct stat> status = regularFileStatus(path);
    if (!status)
        return std::nullopt;
    struct stat link
    {
    };
    // stat has followed the link, so lstat is needed to see the path itself; if it fails, the path
    // counts as no link.
    const bool symbolicLink = ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    return FoundFile{stampOf(*status), status->st_nlink > 1 || symbolicLink};
}

std::optional<FileStamp> fileStampOf(const QByteArray& path)
{
    const std::optional<struct stat> status = regularFileStatus(path);
    return status ? std::optional(stampOf(*status)) : std::nullopt;
}

} // namespace krellix::library
