/*
 * Rebuilds a folder's listing from the earlier scan's entries plus the names the watch reported.
 * Each reported name is first asked about, then its old entry is dropped, the remaining entries
 * are copied in order, and what the name is now gets merged in. A changed file therefore comes
 * back as a new entry with no link to its earlier one.
 */
#include "core/library/demonames.h"
#include "core/library/libraryscan.h"
#include "core/library/nameorder.h"
#include "core/platform/systemtext.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

// Taking over an earlier scan's listing of a folder that the watch reports unchanged, or
// changed in a few names only, instead of reading the folder again.
namespace krellix::library {

namespace {

// A folder with more changed names than this is read again rather than asked about each.
constexpr std::size_t MostChangedNames = 64;

} // namespace

// Both checks that can refuse come before anything is added to the folder or the name store, so a
// false result leaves them as they were for a full read.
bool LibraryScan::takeOver(const DemoLibrary::FolderStamp& earlier,
                           const platform::DirectoryReader& reader, OpenFolder& folder)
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
    // One pass suffices because both position lists are sorted. With gone {1} and renoted {(1,
    // true), (3, false)}, entry 1 is dropped, entry 3 is copied without a note, and the others
    // keep their earlier state.
    for (std::size_t at = 0; at < children.size(); ++at) {
        const bool isGone = nextGone != gone.cend() && *nextGone == at;
        if (isGone)
            ++nextGone;
        // Taken before the skip below, so that a demo both gone and renoted still moves this
        // cursor on; otherwise it would stick there and miss later note changes.
        std::optional<bool> notedNow;
        if (nextRenoted != renoted.cend() && nextRenoted->first == at)
            notedNow = (nextRenoted++)->second;
        if (isGone)
            continue;
        const LibraryEntry& item = earlier_->at(children[at]);
        const QStringView name = earlier_->nameView(children[at]);
        const NameSpan copied = appendText(library_.names, name);
        if (item.kind == LibraryEntry::Kind::Folder) {
            // No listing is read here to give an inode number, so it stays 0.
            folder.folders.push_back(
                {copied, platform::encodeSystemText(name.toString()), 0, children[at]});
            continue;
        }
        folder.demos.push_back(
            {copied, notedNow.value_or(item.note != LibraryEntry::Note::None), children[at]});
    }
    // Must follow the copying: the entries present at this point are taken as the sorted part to
    // merge into.
    addChanged(reader, earlier.watch, changed, folder);
    folder.listingLasts = true;
    ++library_.foldersTakenOver;
    return true;
}

bool LibraryScan::askAbout(const platform::DirectoryReader& reader, std::vector<QByteArray> names,
                           std::vector<ChangedName>& changed)
{
    // The limit counts distinct names, however often each was reported: 64 are asked about, 65 are
    // not.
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
        // Links are not followed, so that one shows up as a link and is refused. A missing entry
        // is an answer too, and the name stays Gone; any other error leaves it unknown.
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

void LibraryScan::findChanged(std::span<const qint32> children,
                              const std::vector<ChangedName>& changed,
                              std::vector<std::size_t>& gone,
                              std::vector<std::pair<std::size_t, bool>>& renoted) const
{
    // Folders come before demos, and each part is sorted on its own, so the binary searches need
    // this boundary.
    const auto firstDemo = std::partition_point(children.begin(), children.end(), [&](qint32 c) {
        return earlier_->at(c).kind == LibraryEntry::Kind::Folder;
    });
    const auto positionOf = [&](auto begin, auto end, QStringView name) -> std::ptrdiff_t {
        const auto found = std::lower_bound(begin, end, name, [&](qint32 c, QStringView n) {
            return listsBefore(earlier_->nameView(c), n);
        });
        return found != end && earlier_->nameView(*found) == name ? found - children.begin() : -1;
    };
    for (const ChangedName& item : changed) {
        // Both parts are searched, since the name may have been a folder earlier and be a file
        // now, or the reverse.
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
    // The names came in byte order, not in listing order, so the positions need sorting for the
    // single pass in takeOver.
    std::sort(gone.begin(), gone.end());
    std::sort(renoted.begin(), renoted.end());
}

void LibraryScan::addChanged(const platform::DirectoryReader& reader, int watch,
                             const std::vector<ChangedName>& changed, OpenFolder& folder)
{
    const std::size_t keptFolders = folder.folders.size();
    const std::size_t keptDemos = folder.demos.size();
    for (const ChangedName& item : changed) {
        if (item.now == ChangedName::Now::Folder) {
            folder.folders.push_back({appendText(library_.names, item.text), item.bytes, 0});
        } else if (item.now == ChangedName::Now::File && IsDemoFileName(item.text) &&
                   !isBeingWritten(reader, watch, item.bytes)) {
            // A demo added here has no earlier note state to keep, so its note is looked up
            // directly; a folder of that name does not count.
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
        // Only the added tail is sorted, then merged with the kept part, which is already in
        // order: kept a, d and added c, b give a, b, c, d.
        std::inplace_merge(items.begin(), added, items.end(), byName);
    };
    merge(folder.folders, keptFolders);
    merge(folder.demos, keptDemos);
}

} // namespace krellix::library
