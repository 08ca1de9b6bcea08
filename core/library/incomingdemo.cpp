/*
 * Relates a path from outside to the demo library: what lies there, where it sits below the demo
 * folder, and which listed demo holds the same bytes. The three answers share no state, and each
 * asks the file system anew, so it tells only how things stood at that moment. The search by
 * content goes from cheap to dear: size first, then file identity, and the bytes only when those
 * leave it open.
 */
#include "core/library/incomingdemo.h"

#include "core/library/demolibrary.h"
#include "core/library/demonames.h"
#include "core/platform/nativefile.h"
#include "core/platform/systemtext.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

namespace krellix::library {

namespace {

// A file descriptor that closes itself.
struct OpenFile
{
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    // Two owners would close the same number twice, the second time perhaps another file's.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    const int fd;
};

// Fills `buffer` from `offset` as far as the file goes; the bytes read, -1 on an error.
qint64 readAt(int fd, char* buffer, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked for, so the loop goes on from `done` until the
        // buffer is full or the file ends.
        const ssize_t count = ::pread(fd, buffer + done, size_t(size - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

// Whether two files of `size` bytes hold the same bytes, read side by side until they differ.
bool sameBytes(int first, int second, qint64 size)
{
    constexpr qint64 Block = 256 * 1024;
    std::vector<char> a(Block), b(Block);
    for (qint64 offset = 0; offset < size; offset += Block) {
        // The last block is shorter: 600 KiB are compared as 256, 256 and 88 KiB. A file that
        // shrank meanwhile fills less than wanted and counts as different; two empty files count
        // as the same.
        const qint64 wanted = std::min(Block, size - offset);
        if (readAt(first, a.data(), wanted, offset) != wanted ||
            readAt(second, b.data(), wanted, offset) != wanted ||
            std::memcmp(a.data(), b.data(), size_t(wanted)) != 0)
            return false;
    }
    return true;
}

} // namespace

IncomingFile examineIncoming(const QString& path)
{
    struct stat info = {};
    const QByteArray name = platform::nativePath(path);
    // stat() follows links, so a link is judged by its target. Any path it fails on is Missing, a
    // link pointing nowhere included.
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0)
        return IncomingFile::Missing;
    if (S_ISDIR(info.st_mode))
        return IncomingFile::Folder;
    if (!S_ISREG(info.st_mode) || !IsDemoFileName(QFileInfo(path).fileName()))
        return IncomingFile::NotADemo;
    return ::access(name.constData(), R_OK) == 0 ? IncomingFile::Demo : IncomingFile::Unreadable;
}

QString pathInDemoFolder(const QString& demoFolder, const QString& path)
{
    // Empty when the relative path climbs out: from /demos, /other/a.dem gives "../other/a.dem". A
    // name like "..a.dem" stays inside, since ".." counts only alone or before a slash.
    const auto inside = [](const QString& folder, const QString& file) {
        const QString relative = QDir(folder).relativeFilePath(file);
        return relative == QStringLiteral("..") || relative.startsWith(QStringLiteral("../")) ||
                       QDir::isAbsolutePath(relative)
                   ? QString()
                   : relative;
    };
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString asGiven = inside(QDir::cleanPath(demoFolder), QDir::cleanPath(absolute));
    if (!asGiven.isEmpty())
        return asGiven;
    // Links are resolved only after the path as spelled has failed, on both sides so that they
    // compare alike. canonicalFilePath() is empty for what does not exist, which ends the attempt.
    const QString folder = QFileInfo(demoFolder).canonicalFilePath();
    const QString file = QFileInfo(absolute).canonicalFilePath();
    return folder.isEmpty() || file.isEmpty() ? QString() : inside(folder, file);
}

qint32 sameDemoIn(const DemoLibrary& library, const QString& path)
{
    const OpenFile incoming(::open(platform::nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat file = {};
    if (incoming.fd < 0 || ::fstat(incoming.fd, &file) != 0 || !S_ISREG(file.st_mode))
        return -1;
    // Here -1 stands for the demo folder itself, which has no entry of its own.
    for (qint32 folder = -1; folder < library.size(); ++folder) {
        if (folder >= 0 && library.at(folder).kind != LibraryEntry::Kind::Folder)
            continue;
        const std::span<const qint32> entries = library.children(folder);
        const bool holdsDemos = std::any_of(entries.begin(), entries.end(), [&](qint32 entry) {
            return library.at(entry).kind == LibraryEntry::Kind::Demo;
        });
        if (!holdsDemos)
            continue;
        // Its demos asked for by name in the folder, not each by its whole path.
        const QString folderPath = folder < 0 ? library.folder() : library.filePath(folder);
        const OpenFile inFolder(::open(platform::nativePath(folderPath).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (inFolder.fd < 0)
            continue;
        for (const qint32 entry : entries) {
            if (library.at(entry).kind != LibraryEntry::Kind::Demo)
                continue;
            const QByteArray name = platform::encodeSystemText(library.name(entry));
            struct stat demo = {};
            // Links are followed here as in the open below, so size and inode are those of the
            // file whose bytes would be read.
            if (::fstatat(inFolder.fd, name.constData(), &demo, 0) != 0 || !S_ISREG(demo.st_mode) ||
                demo.st_size != file.st_size)
                continue;
            // Another name of the same file holds its bytes without reading them.
            if (demo.st_dev == file.st_dev && demo.st_ino == file.st_ino)
                return entry;
            const OpenFile candidate(::openat(inFolder.fd, name.constData(), O_RDONLY | O_CLOEXEC));
            if (candidate.fd >= 0 && sameBytes(incoming.fd, candidate.fd, file.st_size))
                return entry;
        }
    }
    return -1;
}

} // namespace krellix::library
