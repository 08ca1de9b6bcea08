#pragma once

#include "core/demo/demoprotocol.h"

#include <QByteArray>
#include <QMap>

#include <array>

namespace krellix::demo {

struct GameStateParts;

// What a game state tells that the details and the events show: the config strings that
// describe the server and the players, and which client made the recording.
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
    // The strings that tell the round's result (the protocol's round strings), by index.
    QMap<int, QByteArray> roundStrings;
    int clientNumber = -1;
    int commandSequence = 0; // the last server command sent before the game state
};

// What `parts` hold of that; the other config strings are left.
GameState gameStateOf(const GameStateParts& parts);

} // namespace krellix::demo
