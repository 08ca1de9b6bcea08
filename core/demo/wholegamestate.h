#pragma once

#include "core/demo/wholesnapshots.h"

#include <QByteArray>

#include <map>
#include <optional>

namespace krellix::demo {

class DemoMessage;
// Everything a game state holds: what a recording needs first to be played.
struct WholeGameState
{
    const Protocol* protocol = nullptr;
    std::map<int, QByteArray> configStrings; // by index; those not set are empty
    qint32 commandSequence = 0;              // the last server command before the game state
    qint32 clientNumber = 0;
    qint32 checksumFeed = 0;
};

// The game state in `message`, a recording's message whose server commands before it are passed
// over; its baselines go into `baselines`. Nothing when the message holds none, or one of a
// protocol whose recordings are not read.
std::optional<WholeGameState> readWholeGameState(DemoMessage& message, WholeBaselines& baselines);

// Writes a whole message holding `state` and `baselines` as the game's `record` command does
// when it starts a recording in the middle of a game: the last command the server knew the
// client had, every config string set, every baseline, the client and its checksum feed.
void writeGameState(DemoMessageWriter& message, qint32 acknowledged, const WholeGameState& state,
                    const WholeBaselines& baselines);

} // namespace krellix::demo
