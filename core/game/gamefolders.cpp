/*
 * Finds installed games by looking for their program files. usualGameFolders supplies the places
 * to search, findGameFolder takes the first one for which gamesIn reports something, and gamesIn
 * does the actual recognising, through a file test passed in by its caller.
 */
#include "core/game/gamefolders.h"

#include "core/game/launchconfig.h"

#include <QFileInfo>

#include <algorithm>

namespace krellix::game {

namespace {

// The root "/" already ends in the separator; every other directory gets one.
QString inFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

QStringList usualGameFolders(const QString& home)
{
    return {QStringLiteral("/usr/local/games/enemy-territory"),
            QStringLiteral("/opt/enemy-territory"),
            home + QStringLiteral("/enemy-territory"),
            home + QStringLiteral("/.local/share/enemy-territory"),
            QStringLiteral("/usr/local/games/etlegacy"),
            QStringLiteral("/opt/etlegacy"),
            home + QStringLiteral("/etlegacy")};
}

QString findGameFolder(const QStringList& candidates)
{
    const auto holdsGame = [](const QString& folder) {
        // Only whether the list is empty matters here, so the home folder the entries would carry
        // is left blank.
        return !gamesIn(folder, QString(), [](const QString& path) {
                    return QFileInfo(path).isFile();
                }).isEmpty();
    };
    const auto found = std::find_if(candidates.begin(), candidates.end(), holdsGame);
    return found != candidates.end() ? *found : QString();
}

QList<GameInstall> gamesIn(const QString& folder, const QString& home, const FileTest& isFile)
{
    // A choice without a path is no folder, whatever the root holds.
    if (folder.isEmpty())
        return {};
    QList<GameInstall> games;
    const auto add = [&](GameInstall::Kind kind, const QString& program) {
        // Returns whether the program was there, which lets the callers below stop at the first
        // hit or fall back to another program.
        if (isFile(inFolder(folder, program))) {
            games.append(GameInstall(folder, kind, program, home));
            return true;
        }
        return false;
    };
    // Stops at the first name found, so several Legacy programs in one folder still give one
    // entry.
    for (const QString& program : LegacyProgramNames) {
        if (add(GameInstall::Kind::Legacy, program))
            break;
    }
    // The Windows program is tried only when the native one is missing. A folder with a Legacy
    // program and both of these gives two entries, Legacy and then Native.
    if (!add(GameInstall::Kind::Native, NativeProgramName))
        add(GameInstall::Kind::Windows, WindowsProgramName);
    return games;
}

} // namespace krellix::game
