/*
 * Copies the config strings that later readers need out of the parsed parts into one GameState,
 * with most of their indexes taken from the recording's protocol. MatchState starts from the
 * result and then follows the server commands.
 */
#include "core/demo/gamestate.h"

#include "core/demo/recordwalker.h"

namespace krellix::demo {

GameState gameStateOf(const GameStateParts& parts)
{
    const Protocol& protocol = parts.protocol;
    const ConfigStrings& strings = parts.configStrings;
    GameState state;
    // Only the address is kept, so the protocol must outlive the state.
    state.protocol = &protocol;
    state.serverInfo = strings[ServerInfoString].toByteArray();
    state.systemInfo = strings[SystemInfoString].toByteArray();
    for (int client = 0; client < MaxClients; ++client)
        state.players[client] = strings[protocol.firstPlayerString + client].toByteArray();
    state.levelStartTime = strings[protocol.levelStartString].toByteArray();
    // A negative first index means the protocol has no such strings. This one check covers both
    // loops, and the arrays then stay empty.
    if (protocol.firstObjectiveString >= 0) {
        for (int i = 0; i < MaxObjectiveNames; ++i)
            state.objectiveNames[i] = strings[protocol.firstObjectiveString + i].toByteArray();
        for (int i = 0; i < MaxGameStrings; ++i)
            state.gameStrings[i] = strings[protocol.firstGameString + i].toByteArray();
    }
    for (int index = 0; index < MaxConfigStrings; ++index) {
        if (isRoundString(protocol, index) && !strings[index].isEmpty())
            state.roundStrings.insert(index, strings[index].toByteArray());
    }
    state.clientNumber = parts.clientNumber;
    state.commandSequence = parts.commandSequence;
    return state;
}

} // namespace krellix::demo
