#include "app/frmmain.h"

#include "app/libraryservices.h"
#include "core/dialogs.h"
#include "core/library/demolibrary.h"
#include "sys/wholefile.h"

#include <QApplication>
#include <QDir>

#include <utility>

namespace krellix {

game::ReplayFolders FrmMain::replayFoldersIn(const QString& modFolder)
{
    return {library::demoFolderOf(modFolder), modFolder};
}

// The demo is cut first, on the cutter's thread: the game starts once the cuts are there.
void FrmMain::pnlDemoEvents_WatchRequested(const game::WatchRequest& request)
{
    // One replay at a time: the one being cut plays first.
    if (replay_)
        return;
    // The demo itself plays when nothing is cut, or when a cut cannot be made; the cuts lie
    // where the mod played finds them.
    std::optional<PreparedLaunch> launch = prepareLaunch();
    if (!launch)
        return;
    const game::ReplayFolders folders = replayFoldersIn(game_.modFolderOf(launch->mod));
    // Another mod's folder may have no demos yet.
    QDir().mkpath(folders.demoFolder);
    game::ReplayPlan plan = game::planReplay(request, itemFullPath(CurrentNode_), launch->settings,
                                             ConfigHeader_, folders);
    // The game clears its nextdemo at any key pressed while a demo plays.
    if (request.kind == game::WatchRequest::Kind::Reel && request.moments.size() > 1 &&
        dialogs_.messageBox(texts_.actWatchReel.arg(request.moments.size()),
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (plan.cuts.isEmpty()) {
        playDemo(launch->mod, plan.launch);
        return;
    }
    if (!services_.replayCutRunner().start(plan.cuts))
        return;
    replay_ = std::move(plan);
    replayMod_ = launch->mod;
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

// A cut that could not be made falls back to the whole demo, never to nothing.
void FrmMain::replayCutRunner_Finished(const cut::CutInto& last, const cut::CutOutcome& outcome)
{
    QApplication::restoreOverrideCursor();
    const game::ReplayPlan plan = *std::exchange(replay_, std::nullopt);
    switch (outcome.result) {
    case cut::CutOutcome::Result::Written:
        if (writeReelConfigs(plan.reelConfigs))
            playDemo(replayMod_, plan.launch);
        return;
    case cut::CutOutcome::Result::Cancelled:
        return;
    default:
        break;
    }
    dialogs_.messageBox(cutNotMadeText(last.order, outcome) + CRLF + texts_.itmReplayWholeDemo,
                        MB_ICONINFORMATION, productTitle(texts_.actWatchFromHere));
    playDemo(replayMod_, plan.fallback);
}

bool FrmMain::writeReelConfigs(const QList<game::ConfigFile>& configs)
{
    for (const game::ConfigFile& config : configs) {
        if (WriteFileData(config.path, config.text, true))
            continue;
        // The mod folder takes no config: the launch's own would not be written either.
        dialogs_.messageBox(texts_.errTempConfig + CRLF + config.path, MB_ICONINFORMATION,
                            ProductTitle);
        removeGameLeftovers();
        return false;
    }
    return true;
}

} // namespace krellix
