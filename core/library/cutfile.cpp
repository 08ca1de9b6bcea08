#include "core/library/cutfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krellix::library {

namespace {

QString clockText(qint32 ms)
{
    const qint32 seconds = (qMax(ms, 0) + 500) / 1000;
    return QStringLiteral("%1-%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Anything by that name, a link pointing nowhere included.
bool taken(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

// A rename that never replaces; on file systems without one, a hard link does the same.
bool moveIntoPlace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

QString cutNameFor(const QString& demoPath, qint32 fromMs, qint32 toMs)
{
    // The folder as the demo's path gives it, so that a bare name gets a bare name.
    const QString folder = demoPath.left(demoPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = demoPath.mid(folder.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString stem = (dot > 0 ? name.left(dot) : name) + QLatin1Char('_') + clockText(fromMs) +
                         QLatin1Char('-') + clockText(toMs);
    QString path = folder + stem + extension;
    for (int copy = 2; taken(path); ++copy)
        path = folder + QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(extension);
    return path;
}

bool writeNewFile(const QString& path, const QByteArray& bytes, int* error)
{
    const QFileInfo target(path);
    const QByteArray final = QFile::encodeName(target.filePath());
    QByteArray temporary;
    int fd = -1;
    // A hidden name of its own in the same folder, so that the rename stays on one file system.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(target.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        errno = 0;
        if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
            failure = errno ? errno : EIO;
        if (::close(fd) != 0 && failure == 0)
            failure = errno;
        if (failure == 0 && !moveIntoPlace(temporary, final))
            failure = errno;
        if (failure != 0)
            ::unlink(temporary.constData());
    }
    if (error)
        *error = failure;
    return failure == 0;
}

} // namespace krellix::library
