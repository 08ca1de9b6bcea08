#pragma once

// Small helpers over the POSIX file calls used by the sys layer; private to it.

#include "core/systemtext.h"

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

// An open folder; closes itself. Its entries are read straight from the system into a buffer
// on the stack, so a listing allocates nothing per folder.
class DirStream
{
public:
    // `flags` adds to O_RDONLY | O_DIRECTORY, e.g. O_NOFOLLOW to refuse a link.
    DirStream(int parentFd, const char* path, int flags = 0)
        : fd_(::openat(parentFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags))
    {
    }

    int fd() const { return fd_.get(); }

    // Calls visit(name, length, type) for every entry but "." and "..", in the order the file
    // system gives them; the name lives only during the call. False when the folder cannot be
    // read to its end.
    template <typename Visit> bool forEach(Visit&& visit)
    {
        if (!fd_)
            return false;
        alignas(8) char buffer[16 * 1024];
        for (;;) {
            const ssize_t filled = ::getdents64(fd_.get(), buffer, sizeof buffer);
            if (filled < 0 && errno == EINTR)
                continue;
            if (filled < 0)
                return false;
            if (filled == 0)
                return true;
            for (ssize_t at = 0; at < filled;) {
                const char* record = buffer + at;
                unsigned short length = 0;
                std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
                const auto type = static_cast<unsigned char>(record[offsetof(dirent64, d_type)]);
                const char* name = record + offsetof(dirent64, d_name);
                at += length;
                const std::size_t nameLength = std::strlen(name);
                if (name[0] == '.' && (nameLength == 1 || (nameLength == 2 && name[1] == '.')))
                    continue;
                visit(name, nameLength, type);
            }
        }
    }

    // Every entry but "." and "..", in the order the file system gives them; false when the
    // folder cannot be read to its end.
    bool readAll(std::vector<RawEntry>& entries)
    {
        entries.clear();
        return forEach([&entries](const char* name, std::size_t length, unsigned char type) {
            entries.push_back({QByteArray(name, qsizetype(length)), type});
        });
    }

private:
    UniqueFd fd_;
};

} // namespace krellix::posix
