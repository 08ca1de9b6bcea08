#include "core/game/gameinstall.h"

#include "core/game/launchconfig.h"
#include "core/library/demolibrary.h"
#include "core/platform/systemtext.h"

#include <sys/stat.h>

namespace krellix::game {

GameInstall::GameInstall(const QString& folder, bool holdsNativeProgram, bool holdsWindowsProgram,
                         const QString& home)
    : kind_(holdsNativeProgram    ? Kind::Native
            : holdsWindowsProgram ? Kind::Windows
                                  : Kind::None),
      folder_(folder), home_(home)
{
}

QString GameInstall::programName() const
{
    return kind_ == Kind::Native ? NativeProgramName : WindowsProgramName;
}

QString GameInstall::program() const
{
    return folder_ + u'/' + programName();
}

QString GameInstall::homePath() const
{
    return kind_ == Kind::Native ? home_ + u'/' + NativeHomeFolderName : folder_;
}

QString GameInstall::modFolder() const
{
    return homePath() + u'/' + ModFolderName;
}

QString GameInstall::configRootOf(const QString& path) const
{
    return path.startsWith(homePath() + u'/') ? homePath() : folder_;
}

void GameInstall::makeModFolder() const
{
    if (kind_ != Kind::Native)
        return;
    // A folder that exists already is left as it is; one that cannot be made leaves the tree
    // empty, as a missing demo folder does.
    for (const QString& path : {homePath(), modFolder(), library::demoFolderOf(modFolder())})
        ::mkdir(platform::encodeSystemText(path).constData(), 0777);
}

} // namespace krellix::game
