#include "core/library/libraryscan.h"
#include "core/library/demonames.h"
#include "core/library/keysort.h"
#include "core/library/openforwriting.h"
#include "core/library/replaynames.h"
#include "core/platform/systemtext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

// The walk of a scan: the demo folder and every folder under it listed depth first, with the
// watch that lets a later scan take those listings over.
namespace krellix::library {

namespace {

// How many folders a scan lists between two reports of its progress.
constexpr int ProgressEvery = 32;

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

LibraryScan::LibraryScan(DemoLibrary::Data& library, const ScanProgress& progress,
                         const DemoLibrary* earlier, FolderWatching watching)
    : library_(library), progress_(progress), earlier_(earlier), watching_(watching)
{
}

void LibraryScan::run()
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

bool LibraryScan::startWatching()
{
    if (!earlier_ && watching_ != FolderWatching::Always)
        return false;
    if (!watch_)
        watch_ = std::make_shared<FolderWatch>();
    return bool(*watch_);
}

void LibraryScan::keepWatch(bool fromEarlier)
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
    // A demo folder that went away leaves nothing watched: no watch, which would tell nothing.
    if (!library_.stamps.empty() || !library_.noticeWatches.empty())
        library_.watch = std::move(watch_);
}

qint32 LibraryScan::addEntry(NameSpan name, qint32 parent, LibraryEntry::Kind kind, qint32 earlier)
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

bool LibraryScan::enter(int parentFd, const char* name, qint32 entry, const OpenFolder* parent,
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
    const bool takenOver =
        earlierStamp != earlierStamps_.end() && takeOver(*earlierStamp->second, *reader, folder);
    int watch = takenOver ? earlierStamp->second->watch : -1;
    if (!takenOver) {
        // Watched before it is read: a change made meanwhile reaches the next scan.
        if (stamped || noticing_)
            watch = watch_->watch(reader->fd());
        const bool listed = list(*reader, watch, folder);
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
    if (++listedCount_ % ProgressEvery == 0 && progress_ && !progress_(folderCount_, demoCount_))
        library_.cancelled = true;
    return true;
}

bool LibraryScan::isBeingWritten(const platform::DirectoryReader& reader, int watch,
                                 const QByteArray& name)
{
    if (watch < 0 || !watch_->isBeingWritten(watch, name))
        return false;
    switch (openForWriting(reader.fd(), name.constData())) {
    case OpenForWriting::No:
        watch_->forgetWriting(watch, name);
        return false;
    case OpenForWriting::Yes:
    case OpenForWriting::Unknown:
        break;
    }
    return true;
}

bool LibraryScan::list(platform::DirectoryReader& reader, int watch, OpenFolder& folder)
{
    noteNames_.clear();
    notes_.clear();
    folder.listingLasts = true;
    // Most folders hold no file being written: their demos are not looked up one by one.
    const bool writing = watch >= 0 && watch_->hasFilesBeingWritten(watch);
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
        if (IsDemoFileName(text) && !isReplayFileName(text)) {
            if (writing && isBeingWritten(reader, watch, QByteArray(itemName)))
                names.resize(listedName.at);
            else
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

void LibraryScan::sortAndMark(OpenFolder& folder)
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

void LibraryScan::leave()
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
