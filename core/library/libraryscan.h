#pragma once

// Internal to core/library: the scan behind DemoLibrary::scan, included by nothing outside it.

#include "core/library/demolibrary.h"
#include "core/library/folderwatch.h"
#include "core/library/listednames.h"
#include "core/library/mounttable.h"
#include "core/platform/directoryreader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace krellix::library {

struct DirectoryKey
{
    dev_t device;
    ino_t inode;
    bool operator==(const DirectoryKey&) const = default;
};

struct DirectoryKeyHash
{
    std::size_t operator()(const DirectoryKey& key) const
    {
        return std::hash<quint64>()(quint64(key.inode) * 31 + quint64(key.device));
    }
};

struct ListedFolder
{
    NameSpan name;
    QByteArray bytes;    // as the system knows it, to open the folder
    ino_t inode = 0;     // the listing's, for a folder listed as one; 0 for a link to a folder
    qint32 earlier = -1; // its entry in the earlier scan, when taken over from there
};

struct ListedDemo
{
    NameSpan name;
    bool noted = false;  // the listing holds its note
    qint32 earlier = -1; // its entry in the earlier scan, when taken over from there
};

struct ListedNote
{
    NameSpan name; // the name of its demo
};

// A name the watch reported changed in a folder, and what it names now.
struct ChangedName
{
    enum class Now
    {
        Gone,
        Folder,
        File
    };
    QByteArray bytes;
    QString text;
    Now now = Now::Gone;
};

// A folder being listed: its subfolders are taken one by one, and the whole subtree of one is
// found before the next (depth first); its demos follow its subfolders.
struct OpenFolder
{
    std::unique_ptr<platform::DirectoryReader> reader;
    qint32 entry = -1;
    dev_t device = 0;
    // True when its listing gives each subfolder listed as one the inode number that the
    // subfolder has on this device, which then tells it apart without asking the system.
    bool listingNamesFolders = false;
    // True when a later scan may take its listing over: it holds no link, whose target may
    // change while the folder does not, and every subfolder's name opens it again.
    bool listingLasts = true;
    std::vector<ListedFolder> folders;
    std::size_t nextFolder = 0;
    std::vector<ListedDemo> demos;
};

// The trash that desktops keep at the top of every mount other than the home's.
bool isMountTrash(const platform::DirectoryReader& folder, QStringView name);

// The scan of the demo folder: every folder listed once, depth first, or its earlier listing
// taken over where the folder watch reported nothing.
class LibraryScan
{
public:
    LibraryScan(DemoLibrary::Data& library, const ScanProgress& progress,
                const DemoLibrary* earlier, FolderWatching watching);

    void run();

private:
    // True when this scan watches its folders: the earlier scan's watch goes on, or a new
    // one starts. Unless the library is to follow the disk, only a scan with an earlier one
    // to take listings from watches; the first scan spares those calls.
    bool startWatching();

    // The watch goes to the new library, without the folders it no longer lists.
    void keepWatch(bool fromEarlier);

    qint32 addEntry(NameSpan name, qint32 parent, LibraryEntry::Kind kind, qint32 earlier);

    // Lists a folder: `parent` is the open folder that listed it, with its inode number there
    // (0 for a link), or null for the demo folder.
    bool enter(int parentFd, const char* name, qint32 entry, const OpenFolder* parent,
               ino_t listedInode);

    // Takes over the earlier scan's listing of a folder that the watch reports unchanged, or
    // changed in a few names, which are then asked about one by one; false when the folder is
    // to be read again.
    bool takeOver(const DemoLibrary::FolderStamp& earlier, const platform::DirectoryReader& reader,
                  OpenFolder& folder);

    // What each changed name names now; false when the folder is better read again: too many
    // changed, or one is a link (whose target may change unreported), cannot be asked about,
    // or is not text that comes back to the same bytes.
    static bool askAbout(const platform::DirectoryReader& reader, std::vector<QByteArray> names,
                         std::vector<ChangedName>& changed);

    // Where the earlier listing `children` (folders, then demos, each in the listing order)
    // held the changed names, and which of its demos' notes changed, with whether the note
    // is there now; each in the listing's order.
    void findChanged(std::span<const qint32> children, const std::vector<ChangedName>& changed,
                     std::vector<std::size_t>& gone,
                     std::vector<std::pair<std::size_t, bool>>& renoted) const;

    // Adds the changed names that are folders or demos now to a listing taken over, each in
    // its place.
    void addChanged(const platform::DirectoryReader& reader, int watch,
                    const std::vector<ChangedName>& changed, OpenFolder& folder);

    // Takes the subfolders, demos and notes of a folder's listing, `watch` its watch number or
    // -1; false when it could not be read to its end.
    bool list(platform::DirectoryReader& reader, int watch, OpenFolder& folder);

    // True when the file `name` of the folder is still being written: no demo to list until
    // it is closed. The watch tells which files were written and not closed; the system, where
    // it can, whether they still are open for writing (a file may be made without being opened,
    // or be written by two programs).
    bool isBeingWritten(const platform::DirectoryReader& reader, int watch, const QByteArray& name);

    // Puts the folder's subfolders and demos in the listing order and marks the demos whose
    // note the listing holds, walking the demos and the notes side by side in that order.
    void sortAndMark(OpenFolder& folder);

    // The listing of the innermost folder is done: its demos follow its subfolders.
    void leave();

    DemoLibrary::Data& library_;
    const ScanProgress& progress_;
    const DemoLibrary* const earlier_;
    const FolderWatching watching_;
    // The watch of the stamped folders and what it reported since the earlier scan; the
    // earlier scan's stamps by folder, and whether this scan stamps its folders.
    std::shared_ptr<FolderWatch> watch_;
    FolderWatch::Changes changes_;
    std::unordered_map<DirectoryKey, const DemoLibrary::FolderStamp*, DirectoryKeyHash>
        earlierStamps_;
    bool stamping_ = false;
    bool noticing_ = false; // watching folders that are not stamped, for notices only
    dev_t trustedDevice_ = 0;
    // The folders being listed, innermost last: the first `depth_` of `open_`. Those after
    // them keep the memory of their lists for the next folders listed at their depth.
    std::vector<OpenFolder> open_;
    std::size_t depth_ = 0;
    // The current folder's notes, by the name of their demo.
    std::vector<char16_t> noteNames_;
    std::vector<ListedNote> notes_;
    std::unordered_set<DirectoryKey, DirectoryKeyHash> entered_;
    const MountTable mounts_ = MountTable::mounted();
    int folderCount_ = 0;
    int demoCount_ = 0;
    int listedCount_ = 0;
};

} // namespace krellix::library
