#pragma once

#include <QString>
#include <QStringList>

namespace krellix::game {

// The folders the game is installed to on Linux, in the order they are searched: the game's
// installers put it under /usr/local/games or /opt, a player without root rights into the
// home folder. `home` is the player's home folder.
QStringList usualGameFolders(const QString& home);

// The first of `candidates` that holds the Linux or the Windows game program; the empty text
// when none does.
QString findGameFolder(const QStringList& candidates);

} // namespace krellix::game
