#pragma once

#include <QByteArray>

#include <dirent.h>

namespace krellix {

// One open folder, read entry by entry; closes itself. Opened relative to an open parent,
// so a deep library never has the system walk a long path again.
class DirectoryReader
{
public:
    // parentFd: an open folder or AT_FDCWD; name: the folder's name in it, or a whole path.
    // A link to a folder is followed.
    DirectoryReader(int parentFd, const char* name);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    explicit operator bool() const { return dir_ != nullptr; }
    // The folder's descriptor, for opening or asking about its entries.
    int fd() const;

    // Calls visit(name, type) for every entry but "." and ".."; type is the listing's d_type
    // (DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN ...). The name lives only during the call. False
    // when the folder could not be read to its end.
    template <typename Visit> bool forEach(Visit&& visit)
    {
        if (!dir_)
            return false;
        while (const dirent* entry = next()) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            visit(name, entry->d_type);
        }
        return !failed_;
    }

private:
    const dirent* next();

    DIR* dir_ = nullptr;
    bool failed_ = false;
};

} // namespace krellix
