#include "app/frmmain.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/game/filelocations.h"
#include "core/game/gamefolders.h"
#include "core/platform/homefolder.h"
#include "sys/commondialogs.h"
#include "sys/pathtests.h"
#include "sys/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace krellix {

namespace {

const QString Cancelled = QStringLiteral("cancel");

// The game chosen among those of a folder, kept for that folder: its program's name.
const QString ChosenFolderKey = QStringLiteral("Game/folder");
const QString ChosenProgramKey = QStringLiteral("Game/program");

QList<game::GameInstall> gamesIn(const QString& directory)
{
    return game::gamesIn(directory, platform::homeFolder(), FileExists);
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
    QList<game::GameInstall> games = gamesIn(GamePath_);
    if (games.isEmpty()) {
        // The folder browser is offered once per start; a wrong choice ends the start.
        GamePath_ = ChooseGameDirectory(texts_.actChooseDirectory + CRLF + texts_.actIExample);
        if (GamePath_ == Cancelled)
            return false;
        games = gamesIn(GamePath_);
        if (games.isEmpty()) {
            dialogs_.messageBox(texts_.errInvalidSelection + CRLF + texts_.errProgramEnd,
                                MB_ICONWARNING, productTitle(texts_.itmError));
            return false;
        }
        SaveGamePath(GamePath_);
    }
    const std::optional<game::GameInstall> chosen = chosenGame(games);
    if (!chosen)
        return false;
    game_ = *chosen;
    return true;
}

std::optional<game::GameInstall> FrmMain::chosenGame(const QList<game::GameInstall>& games)
{
    if (games.size() == 1)
        return games.first();
    QSettings settings(game::windowSettingsFile(), QSettings::IniFormat);
    if (settings.value(ChosenFolderKey).toString() == GamePath_) {
        const QString kept = settings.value(ChosenProgramKey).toString();
        for (const game::GameInstall& game : games) {
            if (game.programName() == kept)
                return game;
        }
    }
    // Asked once for the folder, like the folder itself; a cancel ends the start.
    QStringList choices;
    for (const game::GameInstall& game : games)
        choices << (game.kind() == game::GameInstall::Kind::Legacy ? texts_.itmGameLegacy
                                                                   : texts_.itmGameTerritory)
                       .arg(game.programName());
    const ChoiceAnswer answer =
        dialogs_.askChoice({texts_.actChooseGame.arg(QDir::toNativeSeparators(GamePath_)),
                            ProgramTitle, choices, texts_.itmGameCancel, QString()});
    if (answer.choice < 0 || answer.choice >= games.size())
        return std::nullopt;
    const game::GameInstall& game = games[answer.choice];
    settings.setValue(ChosenFolderKey, GamePath_);
    settings.setValue(ChosenProgramKey, game.programName());
    return game;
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
