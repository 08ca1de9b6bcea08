#include "core/library/cutfile.h"

#include "core/library/freename.h"
#include "core/platform/nativefile.h"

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
    const qsizetype slash = demoPath.lastIndexOf(QLatin1Char('/'));
    const QString name = demoPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    // The cut of a relay's recording is a demo of the relay's own view: what the cutter writes,
    // and what the game and other tools read by a demo's name.
    if (extension.compare(QLatin1String(".tv_84"), Qt::CaseInsensitive) == 0)
        extension = QStringLiteral(".dm_84");
    const QString cut = (dot > 0 ? name.left(dot) : name) + QLatin1Char('_') + clockText(fromMs) +
                        QLatin1Char('-') + clockText(toMs) + extension;
    return demoPath.left(slash + 1) +
           freeNameIn(slash < 0 ? QStringLiteral(".") : demoPath.left(slash), cut);
}

bool writeNewFile(const QString& path, const QByteArray& bytes, int* error, NewFile kind)
{
    const QByteArray final = platform::nativePath(path);
    const qsizetype slash = final.lastIndexOf('/');
    const QByteArray folder = final.left(slash + 1);
    const QByteArray name = final.mid(slash + 1);
    QByteArray temporary;
    int fd = -1;
    // A hidden name of its own in the same folder, so that the rename stays on one file system.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            folder + '.' + name + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
            ".part";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        errno = 0;
        if (!platform::writeAll(fd, bytes.constData(), bytes.size()) ||
            (kind == NewFile::Kept && ::fsync(fd) != 0))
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
