#pragma once

#include "core/game/gameinstall.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace krellix::game {

// The folders the game is installed to on Linux, in the order they are searched: the game's
// installers put it under /usr/local/games or /opt, a player without root rights into the
// home folder; ET: Legacy's the same under its own name. `home` is the player's home folder.
QStringList usualGameFolders(const QString& home);

// The first of `candidates` that holds a game program; the empty text when none does.
QString findGameFolder(const QStringList& candidates);

// Tells whether the file at a path exists.
using FileTest = std::function<bool(const QString& path)>;

// The games `folder` holds, each by the program that starts it: ET: Legacy first, then
// Enemy Territory, whose Linux program is used when both of its programs are there. None
// when the folder holds no game program. `home` is the player's home folder.
QList<GameInstall> gamesIn(const QString& folder, const QString& home, const FileTest& isFile);

} // namespace krellix::game
