#include "core/game/gamefolders.h"

#include "core/game/launchconfig.h"

#include <QFileInfo>

#include <algorithm>

namespace krellix::game {

QStringList usualGameFolders(const QString& home)
{
    return {QStringLiteral("/usr/local/games/enemy-territory"),
            QStringLiteral("/opt/enemy-territory"), home + QStringLiteral("/enemy-territory"),
            home + QStringLiteral("/.local/share/enemy-territory")};
}

QString findGameFolder(const QStringList& candidates)
{
    const auto holdsGame = [](const QString& folder) {
        return QFileInfo(folder + u'/' + NativeProgramName).isFile() ||
               QFileInfo(folder + u'/' + WindowsProgramName).isFile();
    };
    const auto found = std::find_if(candidates.begin(), candidates.end(), holdsGame);
    return found != candidates.end() ? *found : QString();
}

} // namespace krellix::game
