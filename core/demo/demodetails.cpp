/*
 * Puts together a recording's details from two readings through one walker. The first message's
 * game state gives map, server, mod and players, and the snapshot times at the two ends give the
 * time span. If either reading fails, the caller gets a default DemoDetails, so a half-filled
 * result is never returned.
 */
#include "core/demo/demodetails.h"

#include "core/demo/gamestate.h"
#include "core/demo/gametext.h"
#include "core/demo/infostring.h"
#include "core/demo/recordwalker.h"
#include "core/demo/snapshottimes.h"

#include <optional>

namespace krellix::demo {

namespace {

// Takes what the details show of the first game state.
class DetailsGameState final : public MessageParts
{
public:
    Step gameState(const GameStateParts& parts) override
    {
        state = gameStateOf(parts);
        return Step::On;
    }

    GameState state;
};

// A client's number is its index in the state's list, and clients with an empty info string are
// skipped. With strings at 0 and 3 only, the result has two entries whose client numbers are 0 and
// 3, so a position in the list is no client number.
QList<DemoPlayer> playersOf(const GameState& state)
{
    QList<DemoPlayer> players;
    for (int client = 0; client < int(state.players.size()); ++client) {
        const QByteArray& info = state.players[client];
        if (!info.isEmpty())
            players.append({client, gameText(infoValue(info, "n")), infoValue(info, "t").toInt()});
    }
    return players;
}

DemoDetails detailsOf(const GameState& state)
{
    DemoDetails details;
    details.known = true;
    details.protocol = state.protocol->number;
    details.map = gameText(infoValue(state.serverInfo, "mapname"));
    details.serverName = gameText(infoValue(state.serverInfo, "sv_hostname"));
    details.gameName = gameText(infoValue(state.serverInfo, "gamename"));
    details.modFolder = gameText(infoValue(state.systemInfo, "fs_game"));
    // Mods that say their version have a key of their own; else the engine's version.
    QByteArray version = infoValue(state.serverInfo, "mod_version");
    if (version.isEmpty())
        version = infoValue(state.serverInfo, "version");
    details.modVersion = gameText(version);
    details.recordingClient = state.clientNumber;
    details.players = playersOf(state);
    // Searched by number because the list leaves out empty clients; with no entry for the
    // recording client, recordedBy stays empty.
    for (const DemoPlayer& player : std::as_const(details.players)) {
        if (player.clientNumber == state.clientNumber)
            details.recordedBy = player.name;
    }
    return details;
}

} // namespace

DemoDetails readDemoDetails(const QByteArray& path, std::stop_token stop)
{
    RecordWalker walker(path);
    DetailsGameState first;
    if (!walker.start(first))
        return {};
    // The walker must have started before this, as it is handed on to find the snapshots.
    const std::optional<SnapshotTimes> times = readSnapshotTimes(walker, std::move(stop));
    if (!times)
        return {};

    DemoDetails details = detailsOf(first.state);
    details.firstServerTime = times->first;
    details.lastServerTime = times->last;
    details.cutOff = times->cutOff;
    details.recordedAt = walker.file().modified();
    return details;
}

const SharedDetails& nothingKnown()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const SharedDetails none = std::make_shared<const DemoDetails>();
    return none;
}

} // namespace krellix::demo
