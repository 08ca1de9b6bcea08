#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

namespace krellix {

class Dialogs;

// --- Path tests -------------------------------------------------------------------------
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

// --- Whole files ------------------------------------------------------------------------
// "string" holds one text, "string()" a list of texts, "byte()" a list of bytes.
using FileDataValue = std::variant<QString, QStringList, QByteArray>;

bool ReadTextFile(const QString& path, QString& rawText, QString& normalizedText);
bool ReadFileData(const QString& path, FileDataValue& value, qint32 byteLimit = 0);
bool WriteFileData(const QString& path, const FileDataValue& value, bool replace);

// --- Shell file operations --------------------------------------------------------------
enum FileOpFlag : long
{
    FOF_SILENT = 0x4,
    FOF_NOCONFIRMATION = 0x10,
    FOF_ALLOWUNDO = 0x40,
};

// The owner is the window through which the stand-in shell talks to the user (its
// questions, its messages, its progress display); with none it asks nothing and shows
// nothing. Each returns true only when the operation fully happened.
bool CopyPath(const QString& source, const QString& destination, long flags, Dialogs* owner);
bool DeletePath(const QString& path, long flags, Dialogs* owner);
bool RenamePath(const QString& source, const QString& destination, long flags, Dialogs* owner);

// --- Common dialogs ---------------------------------------------------------------------
enum BrowseFolderRoot : int
{
    CSIDL_DRIVES = 17
};
enum BrowseFlag : int
{
    BIF_STATUSTEXT = 0x4,
    BIF_NEWDIALOGSTYLE = 0x40
};

// The chosen folder's path, the empty text for a choice without a path, "cancel" when the
// user cancelled.
QString BrowseForFolder(const QString& title, const QString& initialFolder, int rootFolder,
                        int flags, Dialogs& owner, const QString& iconName);

} // namespace krellix
