#include "core/game/gameinstall.h"

#include "core/game/launchconfig.h"
#include "core/library/demolibrary.h"
#include "core/platform/directoryreader.h"
#include "core/platform/systemtext.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace krellix::game {

namespace {

// The names of what `folder` holds.
QStringList entriesOf(const QString& folder)
{
    QStringList names;
    platform::DirectoryReader reader(AT_FDCWD, platform::encodeSystemText(folder).constData());
    reader.forEach([&](const char* name, unsigned char, ino_t) {
        names << platform::decodeSystemText(QByteArray(name));
    });
    return names;
}

} // namespace

GameInstall::GameInstall(const QString& folder, Kind kind, const QString& program,
                         const QString& home)
    : kind_(kind), folder_(folder), programName_(program), home_(home)
{
}

QString GameInstall::program() const
{
    return folder_ + u'/' + programName_;
}

QString GameInstall::homePath() const
{
    switch (kind_) {
    case Kind::Native:
        return home_ + u'/' + NativeHomeFolderName;
    case Kind::Legacy:
        return home_ + u'/' + LegacyHomeFolderName;
    case Kind::None:
    case Kind::Windows:
        break;
    }
    return folder_;
}

QString GameInstall::modName() const
{
    return kind_ == Kind::Legacy ? LegacyModFolderName : ModFolderName;
}

QString GameInstall::modFolder() const
{
    return modFolderOf(modName());
}

QString GameInstall::modFolderOf(const QString& mod) const
{
    return homePath() + u'/' + mod;
}

QStringList GameInstall::homeModFolders() const
{
    QStringList folders;
    for (const QString& name : entriesOf(homePath()))
        folders << homePath() + u'/' + name;
    return folders;
}

QString GameInstall::installedMod(const QString& mod) const
{
    // The game looks for a mod's files in both places; the home path's folder is the one it
    // writes to.
    for (const QString& place : {homePath(), folder_}) {
        for (const QString& name : entriesOf(place)) {
            if (name.compare(mod, Qt::CaseInsensitive) == 0 && isLaunchableModName(name) &&
                QFileInfo(place + u'/' + name).isDir())
                return name;
        }
    }
    return {};
}

QString GameInstall::configRootOf(const QString& path) const
{
    return path.startsWith(homePath() + u'/') ? homePath() : folder_;
}

void GameInstall::makeModFolder() const
{
    if (!isNative())
        return;
    // A folder that exists already is left as it is; one that cannot be made leaves the tree
    // empty, as a missing demo folder does.
    for (const QString& path : {homePath(), modFolder(), library::demoFolderOf(modFolder())})
        ::mkdir(platform::encodeSystemText(path).constData(), 0777);
}

} // namespace krellix::game
