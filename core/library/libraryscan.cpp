#include "core/library/demolibrary.h"
#include "core/library/demonames.h"
#include "core/library/folderwatch.h"
#include "core/library/keysort.h"
#include "core/library/listednames.h"
#include "core/library/mounttable.h"
#include "core/platform/directoryreader.h"
#include "core/platform/systemtext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The scan of the demo folder: every folder listed once, depth first, or its earlier listing
// taken over where the folder watch reported nothing.
namespace krellix::library {

namespace {

// How many folders a scan lists between two reports of its progress.
constexpr int ProgressEvery = 32;

// A folder with more changed names than this is read again rather than asked about each.
constexpr std::size_t MostChangedNames = 64;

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
bool isMountTrash(const platform::DirectoryReader& folder, QStringView name)
{
    static const QString OwnTrash = QStringLiteral(".Trash-") + QString::number(::getuid());
    if (name != OwnTrash && name != QLatin1String(".Trash"))
        return false;
    struct stat self;
    struct stat above;
    if (::fstat(folder.fd(), &self) != 0 || ::fstatat(folder.fd(), "..", &above, 0) != 0)
        return false;
    return self.st_dev != above.st_dev || self.st_ino == above.st_ino;
}

// Whether the listings in and below an open folder name their subfolders (see OpenFolder): on
// the common local file systems, with nothing else mounted inside.
bool listingsInsideNameFolders(int fd, const char* path, const MountTable& mounts)
{
    if (!listingsNameFolders(fd))
        return false;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr), &std::free);
    return real && !mounts.hasMountInside(real.get());
}

} // namespace

class LibraryScan
{
public:
    LibraryScan(DemoLibrary::Data& library, const ScanProgress& progress,
                const DemoLibrary* earlier, FolderWatching watching)
        : library_(library), progress_(progress), earlier_(earlier), watching_(watching)
    {
    }

    void run()
    {
        if (earlier_) {
            // A little room for demos added since: the library then never grows, which would
            // copy it and hold the old and the new block at once.
            const std::size_t entries = earlier_->d_->entries.size();
            const std::size_t nameUnits = earlier_->d_->names.size();
            library_.entries.reserve(entries + entries / 16);
            library_.names.reserve(nameUnits + nameUnits / 16);
            // A scan ended early left folders without all their subfolders. The reports go
            // with the listings they amend: no other scan takes over from the earlier one.
            if (!earlier_->cancelled())
                watch_ = std::exchange(earlier_->d_->watch, nullptr);
            if (watch_)
                changes_ = watch_->take();
            if (watch_ && !changes_.overflowed) {
                earlierStamps_.reserve(earlier_->d_->stamps.size());
                for (const DemoLibrary::FolderStamp& stamp : earlier_->d_->stamps)
                    earlierStamps_.emplace(DirectoryKey{stamp.device, stamp.inode}, &stamp);
                library_.earlierEntries.reserve(entries + entries / 16);
            }
        }
        const bool watchFromEarlier = watch_ != nullptr;
        const QByteArray top = platform::encodeSystemText(library_.folder);
        if (!top.contains('\0'))
            enter(AT_FDCWD, top.constData(), -1, nullptr, 0);
        while (depth_ > 0) {
            OpenFolder& folder = open_[depth_ - 1];
            if (folder.nextFolder < folder.folders.size() && !library_.cancelled) {
                const ListedFolder& sub = folder.folders[folder.nextFolder++];
                const qint32 entry =
                    addEntry(sub.name, folder.entry, LibraryEntry::Kind::Folder, sub.earlier);
                library_.entries[std::size_t(entry)].folderNumber = ++folderCount_;
                // A folder that cannot be listed, or was listed already, stays empty.
                if (!enter(folder.reader->fd(), sub.bytes.constData(), entry, &folder, sub.inode))
                    library_.entries[std::size_t(entry)].unlisted = true;
                continue;
            }
            leave();
        }
        if (watch_ && !library_.cancelled)
            keepWatch(watchFromEarlier);
        if (library_.foldersTakenOver == 0)
            library_.earlierEntries = {};
    }

private:
    // True when this scan watches its folders: the earlier scan's watch goes on, or a new
    // one starts. Unless the library is to follow the disk, only a scan with an earlier one
    // to take listings from watches; the first scan spares those calls.
    bool startWatching()
    {
        if (!earlier_ && watching_ != FolderWatching::Always)
            return false;
        if (!watch_)
            watch_ = std::make_shared<FolderWatch>();
        return bool(*watch_);
    }

    // The watch goes to the new library, without the folders it no longer lists.
    void keepWatch(bool fromEarlier)
    {
        if (fromEarlier) {
            std::unordered_set<int> stillWatched(library_.noticeWatches.begin(),
                                                 library_.noticeWatches.end());
            for (const DemoLibrary::FolderStamp& stamp : library_.stamps)
                stillWatched.insert(stamp.watch);
            for (const DemoLibrary::FolderStamp& stamp : earlier_->d_->stamps) {
                if (!stillWatched.contains(stamp.watch))
                    watch_->unwatch(stamp.watch);
            }
            for (const int watch : earlier_->d_->noticeWatches) {
                if (!stillWatched.contains(watch))
                    watch_->unwatch(watch);
            }
        }
        library_.watch = std::move(watch_);
    }

    qint32 addEntry(NameSpan name, qint32 parent, LibraryEntry::Kind kind, qint32 earlier)
    {
        if (!earlierStamps_.empty())
            library_.earlierEntries.push_back(earlier);
        LibraryEntry& added = library_.entries.emplace_back();
        added.nameAt = name.at;
        added.nameSize = name.size;
        added.parent = parent;
        added.kind = kind;
        if (parent >= 0)
            library_.entries[std::size_t(parent)].hasContent = true;
        return qint32(library_.entries.size() - 1);
    }

    // Lists a folder: `parent` is the open folder that listed it, with its inode number there
    // (0 for a link), or null for the demo folder.
    bool enter(int parentFd, const char* name, qint32 entry, const OpenFolder* parent,
               ino_t listedInode)
    {
        // A folder that its parent's listing names is opened without following a link, in
        // case one took its place since.
        const bool named = parent && parent->listingNamesFolders && listedInode != 0;
        auto reader =
            std::make_unique<platform::DirectoryReader>(parentFd, name, named ? O_NOFOLLOW : 0);
        if (!*reader)
            return false;
        struct stat status
        {
        };
        if (!named && ::fstat(reader->fd(), &status) != 0)
            return false;
        const DirectoryKey key = named ? DirectoryKey{parent->device, listedInode}
                                       : DirectoryKey{status.st_dev, status.st_ino};
        if (!entered_.insert(key).second || mounts_.isKernelFileSystem(key.device))
            return false;

        const bool trusted =
            named || (!parent && listingsInsideNameFolders(reader->fd(), name, mounts_));
        if (!parent) {
            // A library that follows the disk watches every folder; only those of a trusted
            // file system are stamped, for a later scan to take their listings over.
            const bool follows = watching_ == FolderWatching::Always;
            const bool watches = (trusted || follows) && startWatching();
            stamping_ = trusted && watches;
            noticing_ = follows && watches;
            trustedDevice_ = key.device;
        }
        // Only the demo folder's own file system is watched, not another that a link leads to.
        const bool stamped = stamping_ && key.device == trustedDevice_;
        // The parent may move from here on.
        if (depth_ == open_.size())
            open_.emplace_back();
        OpenFolder& folder = open_[depth_];
        folder.entry = entry;
        folder.device = key.device;
        folder.listingNamesFolders = trusted && !stamping_;
        folder.folders.clear();
        folder.nextFolder = 0;
        folder.demos.clear();
        const auto earlierStamp = stamped ? earlierStamps_.find(key) : earlierStamps_.end();
        const bool takenOver = earlierStamp != earlierStamps_.end() &&
                               takeOver(*earlierStamp->second, *reader, folder);
        int watch = takenOver ? earlierStamp->second->watch : -1;
        if (!takenOver) {
            // Watched before it is read: a change made meanwhile reaches the next scan.
            if (stamped || noticing_)
                watch = watch_->watch(reader->fd());
            const bool listed = list(*reader, folder);
            if (watch >= 0 && !(stamped && listed && folder.listingLasts)) {
                // No later scan takes this listing over; a library that follows the disk
                // still hears of its changes.
                if (noticing_ && listed)
                    library_.noticeWatches.push_back(watch);
                else
                    watch_->unwatch(watch);
                watch = -1;
            }
            if (!listed)
                return false;
            sortAndMark(folder);
            std::erase_if(folder.folders, [&](const ListedFolder& sub) {
                return isMountTrash(*reader, viewOf(library_.names, sub.name));
            });
        }
        if (watch >= 0)
            library_.stamps.push_back({entry, key.device, key.inode, watch});
        folder.reader = std::move(reader);
        demoCount_ += int(folder.demos.size());
        ++depth_;
        if (++listedCount_ % ProgressEvery == 0 && progress_ &&
            !progress_(folderCount_, demoCount_))
            library_.cancelled = true;
        return true;
    }

    // Takes over the earlier scan's listing of a folder that the watch reports unchanged, or
    // changed in a few names, which are then asked about one by one; false when the folder is
    // to be read again.
    bool takeOver(const DemoLibrary::FolderStamp& earlier, const platform::DirectoryReader& reader,
                  OpenFolder& folder)
    {
        if (changes_.wholeFolders.contains(earlier.watch))
            return false;
        std::vector<ChangedName> changed;
        if (const auto reported = changes_.names.find(earlier.watch);
            reported != changes_.names.end() && !askAbout(reader, reported->second, changed))
            return false;
        const std::span<const qint32> children = earlier_->children(earlier.entry);
        std::vector<std::size_t> gone;
        std::vector<std::pair<std::size_t, bool>> renoted;
        findChanged(children, changed, gone, renoted);
        auto nextGone = gone.cbegin();
        auto nextRenoted = renoted.cbegin();
        for (std::size_t at = 0; at < children.size(); ++at) {
            const bool isGone = nextGone != gone.cend() && *nextGone == at;
            if (isGone)
                ++nextGone;
            std::optional<bool> notedNow;
            if (nextRenoted != renoted.cend() && nextRenoted->first == at)
                notedNow = (nextRenoted++)->second;
            if (isGone)
                continue;
            const LibraryEntry& item = earlier_->at(children[at]);
            const QStringView name = earlier_->nameView(children[at]);
            const NameSpan copied = appendText(library_.names, name);
            if (item.kind == LibraryEntry::Kind::Folder) {
                folder.folders.push_back(
                    {copied, platform::encodeSystemText(name.toString()), 0, children[at]});
                continue;
            }
            folder.demos.push_back(
                {copied, notedNow.value_or(item.note != LibraryEntry::Note::None), children[at]});
        }
        addChanged(reader, changed, folder);
        folder.listingLasts = true;
        ++library_.foldersTakenOver;
        return true;
    }

    // What each changed name names now; false when the folder is better read again: too many
    // changed, or one is a link (whose target may change unreported), cannot be asked about,
    // or is not text that comes back to the same bytes.
    static bool askAbout(const platform::DirectoryReader& reader, std::vector<QByteArray> names,
                         std::vector<ChangedName>& changed)
    {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        if (names.size() > MostChangedNames)
            return false;
        for (const QByteArray& name : names) {
            ChangedName& item =
                changed.emplace_back(ChangedName{name, platform::decodeSystemText(name)});
            if (!comesBackTo(item.text, name))
                return false;
            struct stat status;
            if (::fstatat(reader.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    return false;
            } else if (S_ISLNK(status.st_mode)) {
                return false;
            } else if (!S_ISDIR(status.st_mode)) {
                item.now = ChangedName::Now::File;
            } else if (!isMountTrash(reader, item.text)) {
                item.now = ChangedName::Now::Folder;
            }
        }
        return true;
    }

    // Where the earlier listing `children` (folders, then demos, each in the listing order)
    // held the changed names, and which of its demos' notes changed, with whether the note
    // is there now; each in the listing's order.
    void findChanged(std::span<const qint32> children, const std::vector<ChangedName>& changed,
                     std::vector<std::size_t>& gone,
                     std::vector<std::pair<std::size_t, bool>>& renoted) const
    {
        const auto firstDemo =
            std::partition_point(children.begin(), children.end(), [&](qint32 c) {
                return earlier_->at(c).kind == LibraryEntry::Kind::Folder;
            });
        const auto positionOf = [&](auto begin, auto end, QStringView name) -> std::ptrdiff_t {
            const auto found = std::lower_bound(begin, end, name, [&](qint32 c, QStringView n) {
                return listsBefore(earlier_->nameView(c), n);
            });
            return found != end && earlier_->nameView(*found) == name ? found - children.begin()
                                                                      : -1;
        };
        for (const ChangedName& item : changed) {
            for (const std::ptrdiff_t at : {positionOf(children.begin(), firstDemo, item.text),
                                            positionOf(firstDemo, children.end(), item.text)}) {
                if (at >= 0)
                    gone.push_back(std::size_t(at));
            }
            const QStringView name(item.text);
            if (name.endsWith(NoteSuffix)) {
                const std::ptrdiff_t demo =
                    positionOf(firstDemo, children.end(), name.chopped(NoteSuffix.size()));
                if (demo >= 0)
                    renoted.emplace_back(std::size_t(demo), item.now == ChangedName::Now::File);
            }
        }
        std::sort(gone.begin(), gone.end());
        std::sort(renoted.begin(), renoted.end());
    }

    // Adds the changed names that are folders or demos now to a listing taken over, each in
    // its place.
    void addChanged(const platform::DirectoryReader& reader,
                    const std::vector<ChangedName>& changed, OpenFolder& folder)
    {
        const std::size_t keptFolders = folder.folders.size();
        const std::size_t keptDemos = folder.demos.size();
        for (const ChangedName& item : changed) {
            if (item.now == ChangedName::Now::Folder) {
                folder.folders.push_back({appendText(library_.names, item.text), item.bytes, 0});
            } else if (item.now == ChangedName::Now::File && IsDemoFileName(item.text)) {
                struct stat note;
                const bool noted =
                    ::fstatat(reader.fd(), (item.bytes + NoteSuffix.toLatin1()).constData(), &note,
                              AT_SYMLINK_NOFOLLOW) == 0 &&
                    !S_ISDIR(note.st_mode);
                folder.demos.push_back({appendText(library_.names, item.text), noted});
            }
        }
        const std::vector<char16_t>& names = library_.names;
        const auto byName = [&names](const auto& a, const auto& b) {
            return listedBefore(names, a.name, names, b.name);
        };
        const auto merge = [&byName](auto& items, std::size_t kept) {
            const auto added = items.begin() + std::ptrdiff_t(kept);
            std::sort(added, items.end(), byName);
            std::inplace_merge(items.begin(), added, items.end(), byName);
        };
        merge(folder.folders, keptFolders);
        merge(folder.demos, keptDemos);
    }

    // Takes the subfolders, demos and notes of a folder's listing; false when it could not be
    // read to its end.
    bool list(platform::DirectoryReader& reader, OpenFolder& folder)
    {
        noteNames_.clear();
        notes_.clear();
        folder.listingLasts = true;
        std::vector<char16_t>& names = library_.names;
        return reader.forEach([&](const char* itemName, unsigned char type, ino_t inode) {
            bool isDir = type == DT_DIR;
            // The listing tells the type, except for links (a link to a folder counts as a
            // folder) and on file systems that do not say.
            struct stat linked;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                folder.listingLasts = false;
                if (::fstatat(reader.fd(), itemName, &linked, 0) == 0)
                    isDir = S_ISDIR(linked.st_mode);
            }
            const NameSpan listedName = appendName(names, itemName);
            if (isDir) {
                // A name that is not ASCII must come back to the same bytes to open the
                // folder from a listing taken over.
                if (!comesBackTo(viewOf(names, listedName), itemName))
                    folder.listingLasts = false;
                folder.folders.push_back(
                    {listedName, QByteArray(itemName), type == DT_DIR ? inode : 0});
                return;
            }
            const QStringView text = viewOf(names, listedName);
            if (IsDemoFileName(text)) {
                folder.demos.push_back({listedName});
                return;
            }
            // Only a note whose demo name could be listed can belong to a demo.
            if (text.endsWith(NoteSuffix) && IsDemoFileName(text.chopped(NoteSuffix.size()))) {
                const QStringView demo = text.chopped(NoteSuffix.size());
                notes_.push_back({NameSpan{quint32(noteNames_.size()), quint32(demo.size())}});
                noteNames_.insert(noteNames_.end(), demo.utf16(), demo.utf16() + demo.size());
            }
            names.resize(listedName.at); // nothing the library keeps
        });
    }

    // Puts the folder's subfolders and demos in the listing order and marks the demos whose
    // note the listing holds, walking the demos and the notes side by side in that order.
    void sortAndMark(OpenFolder& folder)
    {
        const std::vector<char16_t>& names = library_.names;
        OrderKeys folderKeys;
        folderKeys.share(names, folder.folders);
        folderKeys.give(names, folder.folders);
        // Demos and notes are compared with each other: their keys start at the same place.
        OrderKeys demoKeys;
        demoKeys.share(names, folder.demos);
        demoKeys.share(noteNames_, notes_);
        demoKeys.give(names, folder.demos);
        demoKeys.give(noteNames_, notes_);
        const auto byName = [&names](const auto& a, const auto& b) {
            return listedBefore(names, a.name, names, b.name);
        };
        const auto keyOf = [](const auto& item) { return item.name.key; };
        sortByOrderKey(folder.folders, keyOf, byName);
        sortByOrderKey(folder.demos, keyOf, byName);
        sortByOrderKey(notes_, keyOf, [this](const ListedNote& a, const ListedNote& b) {
            return listedBefore(noteNames_, a.name, noteNames_, b.name);
        });
        auto note = notes_.cbegin();
        for (ListedDemo& demo : folder.demos) {
            while (note != notes_.cend() && listedBefore(noteNames_, note->name, names, demo.name))
                ++note;
            // Equal names have equal keys: most others differ there already.
            demo.noted = note != notes_.cend() && note->name.key == demo.name.key &&
                         viewOf(noteNames_, note->name) == viewOf(names, demo.name);
        }
    }

    // The listing of the innermost folder is done: its demos follow its subfolders.
    void leave()
    {
        OpenFolder& folder = open_[depth_ - 1];
        for (const ListedDemo& demo : folder.demos) {
            const qint32 entry =
                addEntry(demo.name, folder.entry, LibraryEntry::Kind::Demo, demo.earlier);
            if (demo.noted)
                library_.entries[std::size_t(entry)].note = LibraryEntry::Note::Listed;
        }
        folder.reader.reset();
        --depth_;
    }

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

DemoLibrary DemoLibrary::scan(const QString& demoFolder, const ScanProgress& progress,
                              const DemoLibrary* earlier, FolderWatching watching)
{
    static std::atomic<quint64> scans = 0;
    DemoLibrary library;
    library.d_->folder = demoFolder;
    library.d_->scan = ++scans;
    library.d_->earlierScan = earlier ? earlier->d_->scan : 0;
    LibraryScan(*library.d_, progress, earlier, watching).run();
    library.indexChildren();
    return library;
}

} // namespace krellix::library
