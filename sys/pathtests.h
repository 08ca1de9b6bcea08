#pragma once

#include <functional>
#include <QList>
#include <QString>

namespace krellix {

// Tests of paths, files and folders, and folder listings.
// On Linux there is one drive, the root "/", which is drive index 0 (bit 0 of the mask).
bool DriveMaskExists(quint32 mask);
bool DriveExists(const QString& path);
// True when the path names an existing file (not a directory). Wildcards (* and ?) in the
// last component are matched; the first match in listing order decides.
bool FileExists(const QString& path);
// True when the path, taken literally, names an existing file (not a directory): "*" and "?"
// are ordinary characters of a Linux name. For a file the program named itself.
bool IsFile(const QString& path);
// True when the path names an existing directory or the root.
bool DirExists(const QString& path);
// The path with surrounding spaces and all trailing "/" and "\" removed.
QString StripTrailingSlashes(const QString& path);

// Directory entries in name order ignoring case, without "." and "..". A link counts as what
// it leads to.
struct DirEntry
{
    QString name;
    bool isDir = false;
    qint64 size = 0; // bytes, for the files whose size was asked for
};
// Says by name which files need their size; asking the system for it costs a call per file.
using SizeWanted = std::function<bool(const QString& name)>;
// A directory as the file system knows it, whatever path or link led to it.
struct DirectoryId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const DirectoryId&) const = default;
};
// False when the folder cannot be listed. Without sizeWanted no file gets a size; with id, it
// receives the listed directory's identity.
bool ListDirectory(const QString& folder, QList<DirEntry>& entries,
                   const SizeWanted& sizeWanted = {}, DirectoryId* id = nullptr);

} // namespace krellix
