#include "core/library/incomingdemo.h"

#include "core/library/demonames.h"
#include "core/platform/nativefile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace krellix::library {

IncomingFile examineIncoming(const QString& path)
{
    struct stat info = {};
    const QByteArray name = platform::nativePath(path);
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

} // namespace krellix::library
