/*
 * Places a symbolic link to a demo in a mod's demo folder and clears such links again.
 * demoLinkPath builds the name that removeDemoLinks later recognises by its prefix, and both
 * deleting paths ask isLink first.
 */
#include "core/game/demolink.h"

#include "core/game/launchconfig.h"
#include "core/library/demolibrary.h"
#include "core/platform/directoryreader.h"
#include "core/platform/systemtext.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krellix::game {

namespace {

bool isLink(const QByteArray& path)
{
    struct stat info;
    // lstat looks at the link itself, so one whose demo is gone still counts.
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The links' names: the fixed name, a dot and the demo's extension.
bool isLinkName(const QString& name)
{
    return name.startsWith(DemoLinkName + u'.');
}

} // namespace

QString demoLinkPath(const QString& modFolder, const QString& demoPath)
{
    return library::demoFolderOf(modFolder) + u'/' + DemoLinkName + u'.' +
           QFileInfo(demoPath).suffix();
}

bool linkDemo(const QString& demoPath, const QString& linkPath)
{
    const QByteArray link = platform::encodeSystemText(linkPath);
    // Anything but a link stays, and symlink then fails because the name is taken, which gives
    // false.
    if (isLink(link))
        ::unlink(link.constData());
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    return ::symlink(platform::encodeSystemText(demoPath).constData(), link.constData()) == 0;
}

void removeDemoLinks(const QString& modFolder)
{
    const QString demos = library::demoFolderOf(modFolder);
    QStringList links;
    platform::DirectoryReader folder(AT_FDCWD, platform::encodeSystemText(demos).constData());
    // Names are gathered first and deleted afterwards, so the folder does not change while it is
    // being listed.
    folder.forEach([&](const char* name, unsigned char type, ino_t) {
        const QString entry = platform::decodeSystemText(QByteArray(name));
        // Some file systems report no type, so DT_UNKNOWN passes here and isLink decides below.
        if ((type == DT_LNK || type == DT_UNKNOWN) && isLinkName(entry))
            links << demos + u'/' + entry;
    });
    for (const QString& path : links) {
        if (const QByteArray link = platform::encodeSystemText(path); isLink(link))
            ::unlink(link.constData());
    }
}

} // namespace krellix::game
