#pragma once

#include <QString>

namespace krellix::demo {

// What the game of a protocol calls its two teams, the game's team numbers 1 and 2 in each:
// this game the Axis and the Allies, the other games of the family red and blue.
enum class TeamNames
{
    AxisAndAllies,
    RedAndBlue,
};
TeamNames teamNamesOf(int protocol);

// Whether the team is one of the two that play (1 or 2), not the spectators (3) nor the no team
// (0) of a free-for-all or of a player joining.
bool isPlayingTeam(int team);

// Whether a player's name shows nothing: the recording never carried it (clients that joined
// before its first whole snapshot), or it is colour codes and blanks alone.
bool isNameless(const QString& name);
// The name of a nameless player in the search, as the panel shows them in English: "client 3".
QString clientName(int clientNumber);

} // namespace krellix::demo
