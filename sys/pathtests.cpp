#include "sys/pathtests.h"
#include "core/platform/systemtext.h"
#include "core/platform/texttrim.h"
#include "sys/posixfs.h"

#include <sys/stat.h>

#include <algorithm>

namespace krellix {

namespace {

using posix::nativePath;

// The one drive of the system is the root "/", drive index 0.
constexpr quint32 LogicalDriveMask = 1u << 0;

bool hasWildcard(QStringView name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// "*" matches any run of characters, "?" exactly one; nothing else is special.
bool matchesWildcard(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

enum class Found
{
    Nothing,
    File,
    Directory
};

Found findLiterally(const QString& path)
{
    struct stat info;
    if (::stat(nativePath(path).constData(), &info) != 0)
        return Found::Nothing;
    return S_ISDIR(info.st_mode) ? Found::Directory : Found::File;
}

// What a search for the path finds first. Wildcards in the last component are matched
// against the folder's listing, and its first match decides.
Found findFirst(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (hasWildcard(name)) {
        const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash == 0 ? 1 : slash);
        QList<DirEntry> entries;
        if (!ListDirectory(folder, entries))
            return Found::Nothing;
        for (const DirEntry& entry : entries) {
            if (matchesWildcard(name, entry.name))
                return entry.isDir ? Found::Directory : Found::File;
        }
        return Found::Nothing;
    }
    return findLiterally(path);
}

} // namespace

bool DriveMaskExists(quint32 mask)
{
    return (LogicalDriveMask & mask) == mask;
}

bool DriveExists(const QString& path)
{
    // Only an absolute path names a drive: the root's.
    return path.startsWith(u'/') && DriveMaskExists(LogicalDriveMask);
}

bool FileExists(const QString& path)
{
    return findFirst(path) == Found::File;
}

bool IsFile(const QString& path)
{
    return findLiterally(path) == Found::File;
}

bool DirExists(const QString& path)
{
    const QString stripped = StripTrailingSlashes(path);
    if (!stripped.isEmpty())
        return findFirst(stripped) == Found::Directory;
    // Stripping leaves nothing of the root; slashes alone name it.
    const QString trimmed = platform::trimmedSpaces(path);
    return !trimmed.isEmpty() && trimmed.count(u'/') == trimmed.size() && DriveExists(trimmed);
}

QString StripTrailingSlashes(const QString& path)
{
    QString stripped = platform::trimmedSpaces(path);
    while (stripped.endsWith(u'/') || stripped.endsWith(u'\\'))
        stripped.chop(1);
    return stripped;
}

bool ListDirectory(const QString& folder, QList<DirEntry>& entries, const SizeWanted& sizeWanted,
                   DirectoryId* id)
{
    entries.clear();
    platform::DirectoryReader dir(AT_FDCWD, nativePath(folder).constData());
    if (id) {
        // Asked of the open folder, which spares looking its path up again.
        struct stat info;
        if (::fstat(dir.fd(), &info) != 0)
            return false;
        *id = {quint64(info.st_dev), quint64(info.st_ino)};
    }
    const bool listed = dir.forEach([&](const char* name, unsigned char type, ino_t) {
        DirEntry entry;
        entry.name = platform::decodeSystemText(QByteArray::fromRawData(name, qstrlen(name)));
        entry.isDir = type == DT_DIR;
        // The listing tells the type, except for links (a link to a folder counts as a folder)
        // and on file systems that do not say; only those, and the sizes asked for, need the
        // item's status.
        const bool typeKnown = type != DT_LNK && type != DT_UNKNOWN;
        const bool needSize = !entry.isDir && sizeWanted && sizeWanted(entry.name);
        struct stat info;
        if ((!typeKnown || needSize) && ::fstatat(dir.fd(), name, &info, 0) == 0) {
            entry.isDir = S_ISDIR(info.st_mode);
            if (needSize && !entry.isDir)
                entry.size = qint64(info.st_size);
        }
        entries.append(std::move(entry));
    });
    if (!listed) {
        entries.clear();
        return false;
    }
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return true;
}

} // namespace krellix
