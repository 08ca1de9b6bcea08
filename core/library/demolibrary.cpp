/*
 * Answers lookups over an already scanned tree, held as one flat entry list in which each entry
 * names its parent. indexChildren turns those parent links into runs of child numbers, children
 * hands out one run, and the path searches walk down through children, so the index must be
 * rebuilt whenever entries are added or removed. Copies share the data: rename detaches its own
 * set first, while a note's answer is cached in the shared entry for all copies to see.
 */
#include "core/library/demolibrary.h"
#include "core/library/demonames.h"
#include "core/library/listednames.h"
#include "core/platform/directoryreader.h"
#include "core/platform/systemtext.h"

#include <QStringList>
#include <QVarLengthArray>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace krellix::library {

DemoLibrary::DemoLibrary() : d_(std::make_shared<Data>()) {}

void DemoLibrary::indexChildren()
{
    // Counting first gives every folder one run of the child list, in scan order.
    std::vector<LibraryEntry>& entries = d_->entries;
    std::vector<qint32>& childStart = d_->childStart;
    const std::size_t count = entries.size();
    // One slot per entry, one at index `count` for the top level, and one more so that a run's end
    // can be read from the slot after it.
    childStart.assign(count + 2, 0);
    const auto slot = [count](qint32 parent) { return parent < 0 ? count : std::size_t(parent); };
    for (const LibraryEntry& entry : entries)
        ++childStart[slot(entry.parent) + 1];
    // Summing turns counts into starts. With parents -1, 0, -1 the counts 0 1 0 0 2 become 0 1 1 1
    // 3: entry 0 owns position 0 of the list, the top level (slot 3) positions 1 and 2.
    for (std::size_t i = 1; i < childStart.size(); ++i)
        childStart[i] += childStart[i - 1];
    d_->childList.resize(count);
    std::vector<qint32> filled(count + 1, 0);
    // Going up through the entries keeps each run in scan order; `filled` is both the next free
    // place in a run and the entry's row.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t parent = slot(entries[i].parent);
        const qint32 row = filled[parent]++;
        entries[i].row = row;
        d_->childList[std::size_t(childStart[parent] + row)] = qint32(i);
    }
}

std::span<const qint32> DemoLibrary::children(qint32 parent) const
{
    // A library that was not indexed has no slots to read. A demo has a slot too, with an empty
    // run.
    if (d_->childStart.empty())
        return {};
    const std::size_t slot = parent < 0 ? d_->entries.size() : std::size_t(parent);
    const std::size_t begin = std::size_t(d_->childStart[slot]);
    return std::span<const qint32>(d_->childList)
        .subspan(begin, std::size_t(d_->childStart[slot + 1]) - begin);
}

QString DemoLibrary::relativePath(qint32 entry) const
{
    // The folders from the entry up, then their names from the top down into one string.
    QVarLengthArray<qint32, 8> chain;
    qsizetype length = 0;
    // The climb ends at parent -1. The sum counts one separator too many, which matters little as
    // it only sizes the reservation.
    for (qint32 up = entry; up >= 0; up = at(up).parent) {
        chain.append(up);
        length += qsizetype(at(up).nameSize) + 1;
    }
    QString path;
    path.reserve(length);
    for (auto step = chain.crbegin(); step != chain.crend(); ++step) {
        if (step != chain.crbegin())
            path += u'/';
        path += nameView(*step);
    }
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

qint32 DemoLibrary::findBelow(qint32 parent, const QStringList& names, qsizetype level,
                              Match match) const
{
    // split gives at least one name even for an empty path, so `names[level]` exists at the first
    // level, and the recursion stops at the last.
    const QString& wanted = names[level];
    const bool last = level + 1 == names.size();
    const QString demoWanted = wanted + QStringLiteral(".dm_");
    // Wanted names are in lower case for the selection rule. ASCII names, nearly all, are
    // compared folding their letters as they go, without a lowered copy; lowering never
    // shortens a name, so one that shares the wanted start but is longer does not match.
    QString lowered;
    const auto matches = [&](QStringView name, QStringView target) {
        if (match == Match::Exact)
            return name == target;
        const qsizetype shared = sharedStart(name, target, name.size());
        // The match broke off at a character beyond ASCII, whose lower case may still equal the
        // wanted one, so the whole name is lowered and compared again.
        if (shared < name.size() && name[shared].unicode() >= 0x80) {
            lowered = name.toString().toLower();
            return lowered == target;
        }
        // Both must be used up: "match1" shares six characters with "match1.dm_" but does not
        // match it.
        return shared == name.size() && shared == target.size();
    };
    for (const qint32 child : children(parent)) {
        const QStringView name = nameView(child);
        if (!last) {
            if (at(child).kind == LibraryEntry::Kind::Folder && matches(name, wanted)) {
                if (const qint32 found = findBelow(child, names, level + 1, match); found >= 0)
                    return found;
            }
            continue;
        }
        if (matches(name, wanted))
            return child;
        // "match1" finds "match1.dm_84": without its last two characters the name equals
        // "match1.dm_". The size test comes first because chopped needs two characters to be
        // there.
        if (match == Match::SelectionRule && name.size() >= 2 &&
            matches(name.chopped(2), demoWanted))
            return child;
    }
    return -1;
}

QString DemoLibrary::filePath(qint32 entry) const
{
    return d_->folder + u'/' + relativePath(entry);
}

QString DemoLibrary::notePath(qint32 entry) const
{
    return noteNameOf(filePath(entry));
}

void DemoLibrary::rename(qint32 entry, const QString& name)
{
    // Other copies keep the old name; without the detach they would change as well.
    if (d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
    d_->stamps.clear();
    d_->noticeWatches.clear();
    d_->watch.reset();
    // The entry is pointed at the added text and keeps its row, even if the new name would sort
    // elsewhere.
    const NameSpan added = appendText(d_->names, name);
    LibraryEntry& renamed = d_->entries[std::size_t(entry)];
    renamed.nameAt = added.at;
    renamed.nameSize = added.size;
}

bool DemoLibrary::wasScannedFrom(const DemoLibrary& earlier) const
{
    // Zero stands for no earlier scan; without the first test two libraries that both hold zero
    // would pass as related.
    return d_->earlierScan != 0 && d_->earlierScan == earlier.d_->scan;
}

qint32 DemoLibrary::earlierEntryOf(qint32 entry) const
{
    const std::vector<qint32>& earlier = d_->earlierEntries;
    return std::size_t(entry) < earlier.size() ? earlier[std::size_t(entry)] : -1;
}

bool DemoLibrary::hasNoteText(qint32 entry) const
{
    const LibraryEntry& demo = at(entry);
    // A note that was not listed is answered without the disk. A listed one is looked up once and
    // settled as Text or Empty; a missing or zero-sized file, or one that is not regular, becomes
    // Empty.
    if (demo.note == LibraryEntry::Note::Listed) {
        struct stat info;
        const bool text =
            ::stat(platform::encodeSystemText(notePath(entry)).constData(), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_size > 0;
        demo.note = text ? LibraryEntry::Note::Text : LibraryEntry::Note::Empty;
    }
    return demo.note == LibraryEntry::Note::Text;
}

QString demoFolderOf(const QString& modFolder)
{
    const QString written = QStringLiteral("demos");
    platform::DirectoryReader mod(AT_FDCWD, platform::encodeSystemText(modFolder).constData());
    QString found;
    // The exact "demos" wins wherever it comes in the listing, and once found is not replaced;
    // among other spellings the one that listsBefore puts first wins. Opening the entry as a
    // directory is tested last, so it is tried just for names that would win.
    mod.forEach([&](const char* name, unsigned char, ino_t) {
        const QString entry = platform::decodeSystemText(QByteArray(name));
        if (entry.compare(written, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || entry == written ||
             (found != written && listsBefore(entry, found))) &&
            platform::DirectoryReader(mod.fd(), name))
            found = entry;
    });
    return modFolder + u'/' + (found.isEmpty() ? written : found);
}

QString noteNameOf(const QString& demoName)
{
    return demoName + NoteSuffix;
}

} // namespace krellix::library
