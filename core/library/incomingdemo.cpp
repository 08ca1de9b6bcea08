#include "core/library/incomingdemo.h"

#include "core/library/demonames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace krellix::library {

IncomingFile examineIncoming(const QString& path)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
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
    const QString folder = QFileInfo(demoFolder).canonicalFilePath();
    const QString file = QFileInfo(absolute).canonicalFilePath();
    return folder.isEmpty() || file.isEmpty() ? QString() : inside(folder, file);
}

QString freeNameIn(const QString& folder, const QString& name)
{
    const auto taken = [&](const QString& candidate) {
        struct stat info = {};
        return ::lstat(QFile::encodeName(folder + u'/' + candidate).constData(), &info) == 0;
    };
    if (!taken(name))
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace krellix::library
