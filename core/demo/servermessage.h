#pragma once

#include "core/demo/demoprotocol.h"
#include "core/demo/evententity.h"

#include <QByteArray>

#include <array>
#include <optional>

namespace krellix::demo {

class DemoMessage;

// What the first message of a recording tells: the config strings that describe the server
// and the players, and which client made the recording.
struct GameState
{
    const demo::Protocol* protocol = nullptr;
    QByteArray serverInfo;
    QByteArray systemInfo;
    std::array<QByteArray, demo::MaxClients> players; // empty for a free slot
    QByteArray levelStartTime; // the server time the level started at, as text
    // What this game's announcements name: the objectives, and the strings of messages.
    std::array<QByteArray, demo::MaxObjectiveNames> objectiveNames;
    std::array<QByteArray, demo::MaxGameStrings> gameStrings;
    int clientNumber = -1;
    int commandSequence = 0; // the last server command sent before the game state
};

// Every entity's state at the start, as the game state gives them.
using EntityBaselines = std::array<EventEntity, demo::MaxEntities>;

// The game state in a recording's first message; nothing when the message is not one, or
// when its protocol is not one whose recordings are read. The entities' baselines go into
// `baselines` when it is given.
std::optional<GameState> readGameState(DemoMessage& message, EntityBaselines* baselines = nullptr);

// The server time of the snapshot in `message`, read no further than that; nothing when the
// message holds no snapshot.
std::optional<qint32> readSnapshotTime(DemoMessage& message);

} // namespace krellix::demo
