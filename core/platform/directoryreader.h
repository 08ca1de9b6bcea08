#pragma once

#include <dirent.h>
#include <sys/types.h>

namespace krellix::platform {

// One open folder, read entry by entry; closes itself. Opened relative to an open parent,
// so a deep library never has the system walk a long path again.
class DirectoryReader
{
public:
    // parentFd: an open folder or AT_FDCWD; name: the folder's name in it, or a whole path.
    // A link to a folder is followed unless `flags` (added to the open) hold O_NOFOLLOW.
    DirectoryReader(int parentFd, const char* name, int flags = 0);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    // The folder's descriptor, for opening or asking about its entries.
    int fd() const { return fd_; }

    // Calls visit(name, type, inode) for every entry but "." and ".."; type is the listing's
    // d_type (DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN ...), inode its d_ino. The name lives only
    // during the call. False when the folder could not be read to its end.
    template <typename Visit> bool forEach(Visit&& visit)
    {
        if (fd_ < 0)
            return false;
        alignas(dirent64) char records[RecordBufferSize];
        for (;;) {
            const ssize_t filled = ::getdents64(fd_, records, sizeof records);
            if (filled <= 0)
                return filled == 0;
            for (ssize_t at = 0; at < filled;) {
                const auto* entry = reinterpret_cast<const dirent64*>(records + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                visit(name, entry->d_type, entry->d_ino);
            }
        }
    }

private:
    static constexpr int RecordBufferSize = 32 * 1024;
    int fd_ = -1;
};

} // namespace krellix::platform
