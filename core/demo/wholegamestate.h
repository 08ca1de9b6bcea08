#pragma once

#include "core/demo/wholesnapshots.h"

#include <QByteArray>

#include <map>

namespace krellix::demo {

struct GameStateParts;

// Everything a game state holds: what a recording needs first to be played.
struct WholeGameState
{
    const Protocol* protocol = nullptr;
    std::map<int, QByteArray> configStrings; // by index, those set
    qint32 commandSequence = 0;              // the last server command before the game state
    qint32 clientNumber = 0;
    qint32 checksumFeed = 0;
};

// What `parts` hold, every config string set in it; its baselines are the snapshots'.
WholeGameState wholeGameStateOf(const GameStateParts& parts);

// Writes a whole message holding `state` and `baselines` as the game's `record` command does
// when it starts a recording in the middle of a game: the last command the server knew the
// client had, every config string set, every baseline, the client and its checksum feed.
void writeGameState(DemoMessageWriter& message, qint32 acknowledged, const WholeGameState& state,
                    const WholeBaselines& baselines);

} // namespace krellix::demo
