#include "app/frmmain.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/game/gamefolders.h"
#include "core/game/launchconfig.h"
#include "core/platform/homefolder.h"
#include "sys/commondialogs.h"
#include "sys/pathtests.h"
#include "sys/wholefile.h"

#include <QDir>
#include <QFileInfo>

namespace krellix {

namespace {

const QString Cancelled = QStringLiteral("cancel");

// The root "/" already ends in the separator; every other directory gets one.
QString inDirectory(const QString& directory, const QString& name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

game::GameInstall gameIn(const QString& directory)
{
    return game::GameInstall(directory, FileExists(inDirectory(directory, game::NativeProgramName)),
                             FileExists(inDirectory(directory, game::WindowsProgramName)),
                             platform::homeFolder());
}

} // namespace

QString FrmMain::LoadGamePath()
{
    FileDataValue lines = QStringList();
    if (!ReadFileData(locations_.gamePathFile, lines))
        return {};
    return std::get<QStringList>(lines).value(0);
}

void FrmMain::SaveGamePath(const QString& directory)
{
    // Installed, the file lies in a config folder that the first save makes. A failed save is
    // not reported: the next start asks again.
    QDir().mkpath(QFileInfo(locations_.gamePathFile).absolutePath());
    WriteFileData(locations_.gamePathFile, FileDataValue(directory), true);
}

QString FrmMain::ChooseGameDirectory(const QString& prompt)
{
    // The browser opens on the game when it lies where it is usually installed, else on the
    // player's home folder.
    const QString home = platform::homeFolder();
    const QString found = game::findGameFolder(game::usualGameFolders(home));
    const QString chosen = BrowseForFolder(prompt, found.isEmpty() ? home : found, CSIDL_DRIVES, 0,
                                           dialogs_, QString());
    // path.dat gives back only the first line it holds: such a folder would be asked for
    // again at every start. It counts as a choice without a path.
    if (chosen.contains(u'\r') || chosen.contains(u'\n')) {
        dialogs_.messageBox(texts_.errFolderLineBreak, MB_ICONINFORMATION, ProductTitle);
        return QString();
    }
    return chosen;
}

bool FrmMain::gameDirectoryStage()
{
    GamePath_ = LoadGamePath();
    game_ = gameIn(GamePath_);
    if (game_.kind() != game::GameInstall::Kind::None)
        return true;

    // The folder browser is offered once per start; a wrong choice ends the start.
    GamePath_ = ChooseGameDirectory(texts_.actChooseDirectory + CRLF + texts_.actIExample);
    if (GamePath_ == Cancelled)
        return false;
    // A choice without a path is no folder, whatever the root holds.
    game_ = GamePath_.isEmpty() ? game::GameInstall() : gameIn(GamePath_);
    if (game_.kind() == game::GameInstall::Kind::None) {
        dialogs_.messageBox(texts_.errInvalidSelection + CRLF + texts_.errProgramEnd,
                            MB_ICONWARNING, productTitle(texts_.itmError));
        return false;
    }
    SaveGamePath(GamePath_);
    return true;
}

bool FrmMain::gameHomeStage()
{
    // The native game keeps its files in the home folder; without one they would be made at
    // the root of the file system.
    if (!game_.lacksHome())
        return true;
    dialogs_.messageBox(texts_.errNoHomeFolder + CRLF + texts_.errProgramEnd, MB_ICONWARNING,
                        productTitle(texts_.itmError));
    return false;
}

} // namespace krellix
