#include "core/library/filestamp.h"

#include <sys/stat.h>

namespace krellix::library {

std::optional<FileStamp> fileStampOf(const QByteArray& path)
{
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec& time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{qint64(status.st_size), ns(status.st_mtim), quint64(status.st_ino),
                     ns(status.st_ctim)};
}

} // namespace krellix::library
