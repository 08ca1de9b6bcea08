#pragma once

#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace krellix::library {

class FolderWatch;

// One folder or demo of the library, in the order the scan found it: a folder's whole
// subtree before the folder's next sibling; in every folder, subfolders before demos.
struct LibraryEntry
{
    enum class Kind : quint8
    {
        Folder,
        Demo
    };
    // What is known of a demo's note: whether the folder's listing holds it, then, once
    // asked, whether it holds text.
    enum class Note : quint8
    {
        None,
        Listed,
        Empty,
        Text
    };

    qint32 parent = -1;      // the folder's entry; -1 for entries of the demo folder itself
    qint32 row = 0;          // position among the parent's entries
    qint32 folderNumber = 0; // folders: 1 for the first folder found, and so on
    // Where the name lies in the library's store of names (DemoLibrary::name reads it).
    quint32 nameAt = 0;
    quint32 nameSize = 0;
    Kind kind = Kind::Folder;
    // Folders: true when it holds a subfolder or a demo.
    bool hasContent = false;
    // Folders: true when it was not listed: unreadable, already listed by another way in
    // (a link), or a file system of the kernel's own.
    bool unlisted = false;
    mutable Note note = Note::None; // demos only
};

// Told how far a scan has come; answers false to end it early.
using ScanProgress = std::function<bool(int folders, int demos)>;

// Which scans watch their folders (see DemoLibrary::scan).
enum class FolderWatching : quint8
{
    // Only a scan with an earlier one, whose listings a later scan may take over in turn.
    Rescans,
    // Every scan, the first included, so that the library can follow the disk from the start.
    Always
};

// The demo folder as data: every subfolder and every demo under it. Copies share one set of
// data, so that handing the library to another thread costs nothing; a copy that is renamed
// in gets data of its own first.
class DemoLibrary
{
public:
    DemoLibrary();

    // Lists `demoFolder` and everything under it. Each directory is entered at most once,
    // whichever links lead to it again; the kernel's own file systems and the trash folder
    // at the top of a mount are never entered. `progress` is told every few folders.
    // `earlier` is an earlier scan of the same folder, when there is one: the new library
    // takes its memory in one step, and on ext4, XFS and tmpfs it takes over the listing of
    // every folder that the system reports unchanged since, or changed in a few names only,
    // instead of reading it again (see FolderStamp). Only one scan takes over from `earlier`:
    // it takes the reports with it. With FolderWatching::Always the scan watches every folder
    // it reads, on any file system (those whose listings are not taken over for notices
    // only), and a later scan goes on with the earlier one's watch. A scan that goes on with a
    // watch leaves out the files it saw written and not closed since, unless the system says
    // nobody holds them open for writing: a recording still being written is no demo yet.
    static DemoLibrary scan(const QString& demoFolder, const ScanProgress& progress = {},
                            const DemoLibrary* earlier = nullptr,
                            FolderWatching watching = FolderWatching::Rescans);

    QString folder() const { return d_->folder; }
    // True when the scan was ended early; the library then holds what was found until then.
    bool cancelled() const { return d_->cancelled; }

    const std::vector<LibraryEntry>& entries() const { return d_->entries; }
    const LibraryEntry& at(qint32 entry) const { return d_->entries[std::size_t(entry)]; }
    qint32 size() const { return qint32(d_->entries.size()); }
    QString name(qint32 entry) const { return nameView(entry).toString(); }
    // The entries of a folder in their order; -1 gives those of the demo folder itself.
    std::span<const qint32> children(qint32 parent) const;

    // The entry's path relative to the demo folder, names joined by "/".
    QString relativePath(qint32 entry) const;
    // The first entry, in scan order, whose relative path is `path` ignoring letter case, or
    // a demo whose path is `path` followed by ".dm_" and two characters; -1 when none is.
    qint32 find(const QString& path) const;
    // The entry whose relative path is exactly `path`; -1 when none is.
    qint32 findExact(const QString& path) const;
    // The entry's whole path: the demo folder, "/" and its relative path.
    QString filePath(qint32 entry) const;
    // The note of a demo: its file name with ".txt", in the same folder.
    QString notePath(qint32 entry) const;
    // True when the demo's note exists and holds text; asks the disk once per scan.
    bool hasNoteText(qint32 entry) const;
    // Gives an entry another name in the data only (a label edited in place). The library
    // then no longer shows the disk: a later scan takes over none of its listings.
    void rename(qint32 entry, const QString& name);
    // True when this library was scanned with `earlier` as the earlier scan.
    bool wasScannedFrom(const DemoLibrary& earlier) const;
    // The entry's number in the earlier scan when its listing was taken over from there and
    // the system reported neither the entry nor its folder changed since; -1 otherwise.
    qint32 earlierEntryOf(qint32 entry) const;
    // How many folders' listings the scan took over from the earlier one, changed names
    // included.
    int foldersTakenOver() const { return d_->foldersTakenOver; }
    // What reports the changes made since this scan in the folders it watches; null when it
    // watches none (a scan ended early, a name edited in the data, or a scan that watches only
    // for later scans on a file system whose listings are not taken over).
    std::shared_ptr<FolderWatch> folderWatch() const { return d_->watch; }

private:
    friend class LibraryScan;
    enum class Match
    {
        SelectionRule,
        Exact
    };
    // A folder whose listing a later scan may take over: it was watched before it was read,
    // so the watch reports every change since.
    struct FolderStamp
    {
        qint32 entry = -1; // -1 for the demo folder itself
        dev_t device = 0;
        ino_t inode = 0;
        int watch = -1;
    };
    struct Data
    {
        QString folder;
        // Numbers every scan, so that a later one knows which it was taken over from.
        quint64 scan = 0;
        quint64 earlierScan = 0;
        // By entry, its entry in the earlier scan (see earlierEntryOf); empty when nothing
        // was taken over.
        std::vector<qint32> earlierEntries;
        bool cancelled = false;
        std::vector<FolderStamp> stamps;
        // The watches of folders whose listings no later scan takes over (a link in them,
        // another file system), kept so that the library still hears of their changes.
        std::vector<int> noticeWatches;
        // Reports the changes of the stamped folders; the next scan takes it along.
        std::shared_ptr<FolderWatch> watch;
        int foldersTakenOver = 0;
        std::vector<LibraryEntry> entries;
        // Every name, one after the other: one block instead of a string per entry.
        std::vector<char16_t> names;
        // The children of every folder, one run per folder, and where each run starts (the
        // demo folder's own run comes last).
        std::vector<qint32> childList;
        std::vector<qint32> childStart;
    };

    QStringView nameView(qint32 entry) const
    {
        const LibraryEntry& item = at(entry);
        return QStringView(d_->names.data() + item.nameAt, qsizetype(item.nameSize));
    }
    qint32 findBelow(qint32 parent, const QStringList& names, qsizetype level, Match match) const;
    void indexChildren();

    std::shared_ptr<Data> d_;
};

// A note's file name for a demo named `demoName`.
QString noteNameOf(const QString& demoName);

// The demo folder of a mod folder: its entry named "demos" in any letter case (a library
// copied from a file system that ignores case may call it "Demos", which the game finds as
// well); "demos" when there is none.
QString demoFolderOf(const QString& modFolder);

} // namespace krellix::library
