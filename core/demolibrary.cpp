/*
 * Builds a tree of a demo folder in memory by walking the disk, then answers path lookups from it.
 * LibraryScan goes depth first with its own stack of open folders and appends entries to one flat
 * list, in which each holds the index of its parent, so a folder's entry comes before those of its
 * content. When the walk has ended, indexChildren sorts the indices into one run per parent, which
 * children and the find methods rely on. Whether a note has text is looked up on disk only when
 * hasNoteText first needs it.
 */
#include "core/demolibrary.h"

#include "core/demonames.h"
#include "core/directoryreader.h"
#include "core/nameorder.h"
#include "core/pseudofilesystems.h"
#include "core/systemtext.h"

#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace krellix {

namespace {

// How many folders a scan lists between two reports of its progress.
constexpr int ProgressEvery = 32;

// Identifies a folder however it was reached, by its own path or through a link. An inode number
// is unique only within its device, so both parts are needed.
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

struct ListedName
{
    QString name;
    QByteArray bytes; // as the system knows it, to open the folder
    bool isDir = false;
};

// A folder being listed: its subfolders are taken one by one, and the whole subtree of one is
// found before the next (depth first); its demos follow its subfolders.
struct OpenFolder
{
    // Kept until the whole subtree is done, because the subfolders are opened relative to its
    // descriptor.
    std::unique_ptr<DirectoryReader> reader;
    qint32 entry = -1;
    std::vector<ListedName> folders;
    std::size_t nextFolder = 0;
    QStringList demos;
    QSet<QString> notes; // the demo names whose note the listing holds
};

// The trash that desktops keep at the top of every mount other than the home's.
bool isMountTrash(const DirectoryReader& folder, const QString& name)
{
    static const QString OwnTrash = QStringLiteral(".Trash-") + QString::number(::getuid());
    if (name != OwnTrash && name != QLatin1String(".Trash"))
        return false;
    struct stat self;
    struct stat above;
    if (::fstat(folder.fd(), &self) != 0 || ::fstatat(folder.fd(), "..", &above, 0) != 0)
        return false;
    // A folder is the top of a mount when its parent lies on another device, or when it is its own
    // parent, as the root is. A folder with a trash name further down is scanned like the others.
    return self.st_dev != above.st_dev || self.st_ino == above.st_ino;
}

} // namespace

class LibraryScan
{
public:
    LibraryScan(DemoLibrary& library, const ScanProgress& progress)
        : library_(library), progress_(progress)
    {
    }

    void run()
    {
        const QByteArray top = encodeSystemText(library_.folder_);
        // A zero byte would end the C string early and name a different folder, so such a path
        // gives an empty library. The top folder has no entry; its children have -1 as their
        // parent.
        if (!top.contains('\0'))
            enter(AT_FDCWD, top.constData(), -1);
        while (!open_.empty()) {
            OpenFolder& folder = open_.back();
            // After a cancel no further subfolder is taken, but the folders still open are left
            // one by one, so the demos already listed in them get their entries.
            if (folder.nextFolder < folder.folders.size() && !library_.cancelled_) {
                const ListedName& sub = folder.folders[folder.nextFolder++];
                const qint32 entry = addEntry(sub.name, folder.entry, LibraryEntry::Kind::Folder);
                // Numbers start at 1 and follow the scan order; a folder that then cannot be
                // listed keeps its number.
                library_.entries_[std::size_t(entry)].folderNumber = ++folderCount_;
                // enter pushes onto open_, which may move its elements, so `folder` must not be
                // used after that call.
                const int parentFd = folder.reader->fd();
                // A folder that cannot be listed, or was listed already, stays empty.
                if (!enter(parentFd, sub.bytes.constData(), entry))
                    library_.entries_[std::size_t(entry)].unlisted = true;
                continue;
            }
            leave();
        }
    }

private:
    // Returns an index and not a reference, since a later push may move the entries.
    qint32 addEntry(const QString& name, qint32 parent, LibraryEntry::Kind kind)
    {
        LibraryEntry added;
        added.name = name;
        added.parent = parent;
        added.kind = kind;
        library_.entries_.push_back(std::move(added));
        if (parent >= 0)
            library_.entries_[std::size_t(parent)].hasContent = true;
        return qint32(library_.entries_.size() - 1);
    }

    // Lists one folder and pushes it onto open_. On false nothing was pushed, and the caller must
    // not expect a matching leave.
    bool enter(int parentFd, const char* name, qint32 entry)
    {
        auto reader = std::make_unique<DirectoryReader>(parentFd, name);
        struct stat info;
        if (!*reader || ::fstat(reader->fd(), &info) != 0)
            return false;
        // The key is recorded before any subfolder is taken, so a link that leads back to a folder
        // above is refused here and the walk ends.
        if (!entered_.insert({info.st_dev, info.st_ino}).second || pseudo_.contains(info.st_dev))
            return false;

        OpenFolder folder;
        folder.entry = entry;
        const bool listed = reader->forEach([&](const char* itemName, unsigned char type) {
            ListedName item;
            item.name = decodeSystemText(QByteArray::fromRawData(itemName, qstrlen(itemName)));
            bool isDir = type == DT_DIR;
            // The listing tells the type, except for links (a link to a folder counts as a
            // folder) and on file systems that do not say.
            struct stat linked;
            // fstatat without flags follows the link. If its target is gone the call fails, and
            // the item is judged by its name like a file.
            if ((type == DT_LNK || type == DT_UNKNOWN) &&
                ::fstatat(reader->fd(), itemName, &linked, 0) == 0)
                isDir = S_ISDIR(linked.st_mode);
            if (isDir) {
                // A copy of its own, because the folder is opened only after the listing is over.
                item.bytes = QByteArray(itemName);
                item.isDir = true;
                folder.folders.push_back(std::move(item));
            } else if (IsDemoFileName(item.name)) {
                folder.demos.append(item.name);
            } else if (item.name.endsWith(NoteSuffix)) {
                // Stored without the suffix, so that leave can look it up by the demo's full name.
                folder.notes.insert(item.name.chopped(NoteSuffix.size()));
            }
        });
        if (!listed)
            return false;
        std::sort(
            folder.folders.begin(), folder.folders.end(),
            [](const ListedName& a, const ListedName& b) { return listsBefore(a.name, b.name); });
        // Has to come before the reader is moved into the folder, as isMountTrash needs its
        // descriptor.
        std::erase_if(folder.folders,
                      [&reader](const ListedName& sub) { return isMountTrash(*reader, sub.name); });
        std::sort(folder.demos.begin(), folder.demos.end(), listsBefore);
        folder.reader = std::move(reader);
        demoCount_ += int(folder.demos.size());
        open_.push_back(std::move(folder));
        // Reports after 32, 64 and so on listed folders. The demo count already includes this
        // folder's demos, though they get entries only in leave; a false answer cancels the scan.
        if (++listedCount_ % ProgressEvery == 0 && progress_ &&
            !progress_(folderCount_, demoCount_))
            library_.cancelled_ = true;
        return true;
    }

    // The listing of the innermost folder is done: its demos follow its subfolders.
    void leave()
    {
        OpenFolder& folder = open_.back();
        for (const QString& demo : std::as_const(folder.demos)) {
            const qint32 entry = addEntry(demo, folder.entry, LibraryEntry::Kind::Demo);
            // The listing shows only that the note exists; hasNoteText finds out later whether it
            // holds anything.
            if (folder.notes.contains(demo))
                library_.entries_[std::size_t(entry)].note = LibraryEntry::Note::Listed;
        }
        open_.pop_back();
    }

    DemoLibrary& library_;
    const ScanProgress& progress_;
    std::vector<OpenFolder> open_;
    std::unordered_set<DirectoryKey, DirectoryKeyHash> entered_;
    const PseudoFileSystems pseudo_ = PseudoFileSystems::mounted();
    // Counts the folder entries, including those that could not be listed, whereas listedCount_
    // counts the folders listed, the top one included.
    int folderCount_ = 0;
    int demoCount_ = 0;
    int listedCount_ = 0;
};

DemoLibrary DemoLibrary::scan(const QString& demoFolder, const ScanProgress& progress)
{
    DemoLibrary library;
    library.folder_ = demoFolder;
    LibraryScan(library, progress).run();
    // Needs the complete entry list, so it runs after the walk; a cancelled scan is indexed too,
    // with what it found.
    library.indexChildren();
    return library;
}

void DemoLibrary::indexChildren()
{
    // Counting first gives every folder one run of the child list, in scan order.
    const std::size_t count = entries_.size();
    // Slot `count` is for the top folder and one more place holds the end of the last run, hence
    // count + 2. Parents -1, 0, 0 give the starts 0, 2, 2, 2, 3 and the child list 1, 2, 0: entry
    // 0 owns places 0 and 1, the top owns place 2.
    childStart_.assign(count + 2, 0);
    const auto slot = [count](qint32 parent) { return parent < 0 ? count : std::size_t(parent); };
    for (const LibraryEntry& entry : entries_)
        ++childStart_[slot(entry.parent) + 1];
    for (std::size_t i = 1; i < childStart_.size(); ++i)
        childStart_[i] += childStart_[i - 1];
    childList_.resize(count);
    std::vector<qint32> filled(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t parent = slot(entries_[i].parent);
        const qint32 row = filled[parent]++;
        entries_[i].row = row;
        childList_[std::size_t(childStart_[parent] + row)] = qint32(i);
    }
}

std::span<const qint32> DemoLibrary::children(qint32 parent) const
{
    // A library that was never scanned has no index, not even the slot for the top.
    if (childStart_.empty())
        return {};
    const std::size_t slot = parent < 0 ? entries_.size() : std::size_t(parent);
    const std::size_t begin = std::size_t(childStart_[slot]);
    return std::span<const qint32>(childList_)
        .subspan(begin, std::size_t(childStart_[slot + 1]) - begin);
}

QString DemoLibrary::relativePath(qint32 entry) const
{
    QString path = at(entry).name;
    // Climbs until the parent is -1, so the path starts below the scanned folder and does not
    // include it.
    for (qint32 up = at(entry).parent; up >= 0; up = at(up).parent)
        path = at(up).name + u'/' + path;
    return path;
}

qint32 DemoLibrary::find(const QString& path) const
{
    // Only the folders named on the way are visited; a second folder of the same name in
    // another letter case is tried when the first one does not hold the rest.
    return findBelow(-1, path.toLower().split(u'/'), 0, Match::SelectionRule);
}

qint32 DemoLibrary::findExact(const QString& path) const
{
    return findBelow(-1, path.split(u'/'), 0, Match::Exact);
}

// Gives the first match in child order, or -1. Under the selection rule the names must already be
// in lower case, since only the entries' names are lowered here.
qint32 DemoLibrary::findBelow(qint32 parent, const QStringList& names, qsizetype level,
                              Match match) const
{
    const QString& wanted = names[level];
    const bool last = level + 1 == names.size();
    const QString demoWanted = wanted + QStringLiteral(".dm_");
    for (const qint32 child : children(parent)) {
        const LibraryEntry& entry = at(child);
        const QString name = match == Match::Exact ? entry.name : entry.name.toLower();
        if (!last) {
            if (entry.kind == LibraryEntry::Kind::Folder && name == wanted) {
                if (const qint32 found = findBelow(child, names, level + 1, match); found >= 0)
                    return found;
            }
            continue;
        }
        // A folder can match the last name as well as a demo, and is met first because folders
        // precede demos among the children.
        if (name == wanted)
            return child;
        // Lets "run" find "run.dm_68", which without its last two characters is "run.dm_". The
        // size check keeps chopped within the name.
        if (match == Match::SelectionRule && name.size() >= 2 &&
            QStringView(name).chopped(2) == demoWanted)
            return child;
    }
    return -1;
}

QString DemoLibrary::notePath(qint32 entry) const
{
    return folder_ + u'/' + noteNameOf(relativePath(entry));
}

bool DemoLibrary::hasNoteText(qint32 entry) const
{
    const LibraryEntry& demo = at(entry);
    // Only a note still marked as listed costs a look at the disk. The answer is kept in the
    // entry, so a later change to the file is not noticed here.
    if (demo.note == LibraryEntry::Note::Listed) {
        struct stat info;
        const bool text = ::stat(encodeSystemText(notePath(entry)).constData(), &info) == 0 &&
                          S_ISREG(info.st_mode) && info.st_size > 0;
        demo.note = text ? LibraryEntry::Note::Text : LibraryEntry::Note::Empty;
    }
    return demo.note == LibraryEntry::Note::Text;
}

QString demoFolderOf(const QString& modFolder)
{
    const QString written = QStringLiteral("demos");
    DirectoryReader mod(AT_FDCWD, encodeSystemText(modFolder).constData());
    QString found;
    mod.forEach([&](const char* name, unsigned char) {
        const QString entry = decodeSystemText(QByteArray(name));
        // An exact "demos" wins over spellings in other letter case, and among those the one that
        // lists first wins. Opening comes last in the test, so only a better candidate is tried,
        // and one that cannot be opened as a folder is passed over.
        if (entry.compare(written, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || entry == written ||
             (found != written && listsBefore(entry, found))) &&
            DirectoryReader(mod.fd(), name))
            found = entry;
    });
    return modFolder + u'/' + (found.isEmpty() ? written : found);
}

QString noteNameOf(const QString& demoName)
{
    return demoName + NoteSuffix;
}

} // namespace krellix
