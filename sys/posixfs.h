#pragma once

// Small helpers over the POSIX file calls used by the sys layer; private to it. The ones the
// core needs as well are the core platform's.

#include "core/platform/directoryreader.h"
#include "core/platform/nativefile.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace krellix::posix {

using platform::nativePath;
using platform::writeAll;

// The path of an item as the system knows it, without trailing slashes: "link/" would
// otherwise name the folder a link points to instead of the link.
inline QByteArray itemPath(const QString& path)
{
    QByteArray native = nativePath(path);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    return native;
}

// The folder that holds the item `path` names.
inline QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash == 0 ? 1 : slash);
}

// The last component of a path.
inline QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The path without links, "." or ".."; empty when it does not lead anywhere.
inline QByteArray realPath(const QByteArray& path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(path.constData(), nullptr), &std::free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

// `name` inside the folder `folder`.
inline QByteArray joinPath(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A file descriptor that closes itself.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { close(); }

    void reset(int fd)
    {
        close();
        fd_ = fd;
    }
    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }

    // False when the system reports a failure while closing (a write that did not land).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// The folder that holds the item `path` names, opened to act on its entries by name, so that
// a check of an entry and the change made to it look in the same folder.
inline UniqueFd openFolderOf(const QByteArray& path)
{
    return UniqueFd(::open(parentOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

struct RawEntry
{
    QByteArray name;
    unsigned char type = DT_UNKNOWN; // d_type: DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN ...
};

// Every entry of an open folder but "." and "..", in the order the file system gives them;
// false when the folder cannot be read to its end.
inline bool readAll(platform::DirectoryReader& folder, std::vector<RawEntry>& entries)
{
    entries.clear();
    return folder.forEach([&entries](const char* name, unsigned char type, ino_t) {
        entries.push_back({QByteArray(name), type});
    });
}

} // namespace krellix::posix
