#include "app/frmmain.h"
#include "app/treedetails.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/game/demolink.h"
#include "core/game/launchconfig.h"
#include "core/game/replayplan.h"
#include "core/platform/systemtext.h"
#include "sys/fileops.h"
#include "sys/pathtests.h"
#include "sys/processes.h"
#include "sys/wholefile.h"
#include "toolkit/treeview.h"

#include <QTimer>

namespace krellix {

void FrmMain::cmdStartDemo_Click()
{
    if (const std::optional<PreparedLaunch> launch = prepareLaunch())
        playDemo(launch->mod, launch->settings);
}

std::optional<FrmMain::PreparedLaunch> FrmMain::prepareLaunch()
{
    const std::optional<QString> mod = modToPlayWith();
    if (!mod)
        return std::nullopt;
    const QString relativePath = launchableDemo();
    if (relativePath.isEmpty())
        return std::nullopt;
    std::optional<game::LaunchSettings> settings = launchSettings(relativePath);
    if (!settings)
        return std::nullopt;
    if (*mod != game_.modName() && !reachFromMod(*mod, *settings))
        return std::nullopt;
    return PreparedLaunch{*mod, std::move(*settings)};
}

void FrmMain::playDemo(const QString& mod, const game::LaunchSettings& settings)
{
    // What is left for the game stays while it plays, even after Krellix closed; what was
    // written for a game that did not start goes at once.
    if (const qint64 game = writeTempConfig(mod, settings) ? startGame(mod) : 0; game != 0)
        games_.add(game);
    removeGameLeftovers();
}

QString FrmMain::launchableDemo()
{
    const QString relativePath = CurrentNode_ ? CurrentNode_.FullPath() : QString();
    if (relativePath.isEmpty()) {
        dialogs_.messageBox(texts_.actChooseDemo + CRLF + texts_.errDemoDirectory, MB_OK);
        return {};
    }
    // Demo names come from other players: one that could break out of the demo command is
    // refused like a demo that is not there.
    const QString demoPath = itemFullPath(CurrentNode_);
    if (!IsFile(demoPath) || !game::isLaunchableDemoPath(relativePath)) {
        dialogs_.messageBox(texts_.errFileUnreacheable + CRLF + demoPath, MB_ICONINFORMATION,
                            ProductTitle);
        return {};
    }
    return relativePath;
}

std::optional<game::LaunchSettings> FrmMain::launchSettings(const QString& relativePath)
{
    game::LaunchSettings settings;
    if (chkConfigFile->Value() == 1) {
        QString rawText;
        if (!ReadTextFile(platform::TrimAtNul(ConfigFilePath_), rawText, settings.extraConfig)) {
            dialogs_.messageBox(texts_.errUnableToLoad, MB_OK);
            chkConfigFile->setValue(0); // forgets the file and resets its label
            return std::nullopt;
        }
    }
    settings.fullscreen = chkFullscreen->Value();
    settings.draw2D = chkShow2dObjects->Value();
    settings.nameTags = chkShowNameTags->Value();
    settings.dynamiteCounter = chkShowDynCounter->Value();
    if (chkExecAtTime->Value() == 1)
        settings.bindLine = BuildExecAtTimeBind();
    settings.demoPath = relativePath;
    return settings;
}

bool FrmMain::writeTempConfig(const QString& mod, const game::LaunchSettings& settings)
{
    // Without its config the game would play nothing, or the demo of an earlier launch.
    const QString modFolder = game_.modFolderOf(mod);
    TempConfigPath_ = modFolder + u'/' + game::TempConfigName;
    if (!WriteFileData(TempConfigPath_, buildTempConfig(ConfigHeader_, settings), true)) {
        dialogs_.messageBox(texts_.errTempConfig + CRLF + TempConfigPath_, MB_ICONINFORMATION,
                            ProductTitle);
        return false;
    }
    if (settings.normalSpeedAt < 0)
        return true;
    // Without it the game would run the whole demo fast.
    SeekConfigPath_ = modFolder + u'/' + game::SeekConfigName;
    if (WriteFileData(SeekConfigPath_, game::buildSeekConfig(ConfigHeader_), true))
        return true;
    dialogs_.messageBox(texts_.errTempConfig + CRLF + SeekConfigPath_, MB_ICONINFORMATION,
                        ProductTitle);
    return false;
}

qint64 FrmMain::startGame(const QString& mod)
{
    long errorCode = 0;
    const qint64 game = ShellExecuteVerb(0, game_.program(), GamePath_,
                                         game::buildGameParameters(mod, chkFullscreen->Value()),
                                         SW_SHOWNORMAL, errorCode);
    if (game != 0)
        return game;
    // The Windows game's text names its program and Wine; the native ones' are named here.
    const QString text =
        game_.isNative() ? texts_.errExecNativeGame.arg(game_.programName()) : texts_.errExecGame;
    dialogs_.messageBox(text, MB_ICONINFORMATION,
                        productTitle(texts_.itmError + u' ' + QString::number(errorCode)));
    return 0;
}

void FrmMain::DeleteTempConfig()
{
    if (!TempConfigPath_.isEmpty() && FileExists(TempConfigPath_))
        DeletePath(TempConfigPath_, FOF_NOCONFIRMATION, &dialogs_);
    removeGameLeftovers();
}

void FrmMain::removeGameLeftovers()
{
    if (game_.kind() == game::GameInstall::Kind::None)
        return;
    // A game runs a reel's later parts, or the seek config of a fast run, only when it gets
    // there, which may be long after this Krellix closed and another one started; a game plays
    // a demo of another mod through its link to the end. All lie in the folder of the mod played.
    if (games_.anyPlaying()) {
        tmrGameLeftovers->start();
        return;
    }
    tmrGameLeftovers->stop();
    for (const QString& modFolder : game_.homeModFolders()) {
        for (const QString& leftover : game::replayLeftovers(replayFoldersIn(modFolder)))
            DeletePath(leftover, FOF_NOCONFIRMATION, &dialogs_);
        // A demo of the game's own mod is never linked.
        if (modFolder != game_.modFolder())
            game::removeDemoLinks(modFolder);
    }
}

void FrmMain::Form_Unload(int& /*Cancel: an unload is never refused*/)
{
    DeleteTempConfig();
}

} // namespace krellix
