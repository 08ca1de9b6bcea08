#pragma once

// Small helpers over the POSIX file calls used by the sys layer; private to it.

#include "sys/systemtext.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace krellix::posix {

// The bytes the system knows the path by. A path holding a NUL cannot be handed over whole,
// so it becomes the empty path, which names nothing.
inline QByteArray nativePath(const QString& path)
{
    return path.contains(QChar(u'\0')) ? QByteArray() : encodeSystemText(path);
}

// The folder that holds the item `path` names.
inline QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash == 0 ? 1 : slash);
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

// Writes all the bytes from the file's current position; false when any of them failed.
inline bool writeAll(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::write(fd, data + done, size_t(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

struct RawEntry
{
    QByteArray name;
    unsigned char type = DT_UNKNOWN; // d_type: DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN ...
};

// An open folder; closes itself.
class DirStream
{
public:
    // `flags` adds to O_RDONLY | O_DIRECTORY, e.g. O_NOFOLLOW to refuse a link.
    DirStream(int parentFd, const char* path, int flags = 0)
    {
        const int fd = ::openat(parentFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
        if (fd >= 0 && !(dir_ = ::fdopendir(fd)))
            ::close(fd);
    }
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream()
    {
        if (dir_)
            ::closedir(dir_);
    }

    int fd() const { return ::dirfd(dir_); }

    // Every entry but "." and "..", in the order the file system gives them; false when the
    // folder cannot be read to its end.
    bool readAll(std::vector<RawEntry>& entries)
    {
        entries.clear();
        if (!dir_)
            return false;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir_);
            if (!entry)
                return errno == 0;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            entries.push_back({QByteArray(entry->d_name), entry->d_type});
        }
    }

private:
    DIR* dir_ = nullptr;
};

} // namespace krellix::posix
