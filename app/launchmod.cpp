#include "app/frmmain.h"
#include "app/treedetails.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/game/demolink.h"
#include "core/game/launchconfig.h"

#include <QDir>
#include <QFileInfo>

namespace krellix {

std::optional<QString> FrmMain::modToPlayWith()
{
    const std::optional<TreeDetails::RecordedMod> recorded =
        CurrentNode_ && CurrentNode_.isDemo()
            ? treeDetails_->otherModOf(CurrentNode_.entry(), game_.modName())
            : std::nullopt;
    if (!recorded)
        return game_.modName();
    const QString& question = game_.kind() == game::GameInstall::Kind::Legacy
                                  ? texts_.actOtherModLegacy
                                  : texts_.actOtherMod;
    if (dialogs_.messageBox(question.arg(recorded->name), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return std::nullopt;
    if (const QString installed = game_.installedMod(recorded->folder); !installed.isEmpty())
        return installed;
    // The user chose to play it anyway: with the game's own mod, as it has no other.
    QStringList places = {QDir::toNativeSeparators(game_.homePath())};
    if (game_.folder() != game_.homePath())
        places << QDir::toNativeSeparators(game_.folder());
    dialogs_.messageBox(texts_.errModMissing.arg(recorded->folder, game_.modName()) + CRLF +
                            places.join(CRLF),
                        MB_ICONINFORMATION, ProductTitle);
    return game_.modName();
}

bool FrmMain::reachFromMod(const QString& mod, game::LaunchSettings& settings)
{
    // The game finds the temporary config in the mod's folder of its home path, which a mod
    // installed with the game alone does not have yet.
    const QString modFolder = game_.modFolderOf(mod);
    QDir().mkpath(modFolder);
    const QString demoPath = itemFullPath(CurrentNode_);
    if (game_.playsDemoByFullPath()) {
        settings.demoPath = demoPath;
        if (game::isLaunchableDemoPath(demoPath))
            return true;
        dialogs_.messageBox(texts_.errFileUnreacheable + CRLF + demoPath, MB_ICONINFORMATION,
                            ProductTitle);
        return false;
    }
    const QString link = game::demoLinkPath(modFolder, demoPath);
    if (!game::linkDemo(demoPath, link)) {
        dialogs_.messageBox(texts_.errDemoLink + CRLF + link, MB_ICONINFORMATION, ProductTitle);
        return false;
    }
    settings.demoPath = QFileInfo(link).fileName();
    return true;
}

} // namespace krellix
