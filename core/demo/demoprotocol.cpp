/*
 * Holds constant descriptions of how each engine family lays out its messages and config strings,
 * and finds them by protocol number. Ordinary and relay recordings have separate tables, so a
 * relay entry is reached from the ordinary one of the same number. Both lookups return pointers
 * into these static tables, which stay valid for the whole run and are not the caller's to free.
 */
#include "core/demo/demoprotocol.h"

#include "core/demo/evententity.h"

#include <array>

namespace krellix::demo {

namespace {

// Where the fields of an event lie in each family's entity fields; the other games have
// none of this game's popup messages.
constexpr auto ArenaEventFields = eventFieldPlaces(fieldtables::ArenaEntity, EventEntity::Density);
constexpr auto TerritoryEventFields = eventFieldPlaces(fieldtables::TerritoryEntity);

// Members not named here keep their defaults, so the objective, winner and game state strings stay
// -1.
constexpr Protocol arena(int number)
{
    return {.number = number,
            .firstPlayerString = 544,
            .levelStartString = 21,
            .firstScoreString = 6,
            .intermissionString = 22,
            .largestMessage = 16384,
            .parseEntities = BackupFrames * 256, // ioquake3's, whose clients record these
            .entityFields = fieldtables::ArenaEntity,
            .entityWidths = fieldtables::ArenaEntityWidths,
            .eventFields = ArenaEventFields,
            .playerFields = fieldtables::ArenaPlayer,
            .playerWidths = fieldtables::ArenaPlayerWidths,
            .playerArrays = PlayerArrays::Arena};
}

constexpr Protocol territory(int number)
{
    return {.number = number,
            .firstPlayerString = 689,
            .levelStartString = 11,
            .firstObjectiveString = 769,
            .firstGameString = 911,
            .winnerString = 14,
            .gameStateString = 21,
            .largestMessage = LargestMessage,
            .parseEntities = 2048,
            .entityFields = fieldtables::TerritoryEntity,
            .entityWidths = fieldtables::TerritoryEntityWidths,
            .clampsFieldCount = true,
            .eventFields = TerritoryEventFields,
            .playerFields = fieldtables::TerritoryPlayer,
            .playerWidths = fieldtables::TerritoryPlayerWidths,
            .playerArrays = PlayerArrays::Territory};
}

// Works on a copy: the ordinary entry keeps relay false, and nothing else differs.
constexpr Protocol relayOf(Protocol protocol)
{
    protocol.relay = true;
    return protocol;
}

constexpr std::array<Protocol, 4> Supported = {arena(68), arena(71), territory(83), territory(84)};
// The relays of this game's servers record protocol 84.
constexpr std::array<Protocol, 1> Relays = {relayOf(territory(84))};

} // namespace

const Protocol* findProtocol(int number)
{
    for (const Protocol& protocol : Supported) {
        if (protocol.number == number)
            return &protocol;
    }
    return nullptr;
}

// Matches by number alone: 84 gives the relay entry, while 68, 71 and 83 give null.
const Protocol* findRelayProtocol(const Protocol& protocol)
{
    for (const Protocol& relay : Relays) {
        if (relay.number == protocol.number)
            return &relay;
    }
    return nullptr;
}

bool isRoundString(const Protocol& protocol, int index)
{
    const int scores = protocol.firstScoreString;
    // Absent strings are -1, so a negative index must be refused first or it would match them. The
    // scores need their own check: without it, -1 + 1 would make index 0, the server info, a round
    // string for protocols 83 and 84.
    return index >= 0 && (index == protocol.winnerString || index == protocol.gameStateString ||
                          index == protocol.intermissionString ||
                          (scores >= 0 && (index == scores || index == scores + 1)));
}

} // namespace krellix::demo
