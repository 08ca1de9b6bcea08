#pragma once

#include "core/demo/fieldtables.h"

#include <QtGlobal>

#include <span>

namespace krellix::demo {

// What a server message is made of (the engine's svc_ops_e): after the message's [long]
// reliable acknowledge, parts that each start with one of these [byte]s, up to OpEnd.
enum ServerOp : int
{
    OpNop = 1,
    // [long] command sequence, then OpConfigString and OpBaseline parts up to OpEnd, then
    // [long] client number and [long] checksum feed
    OpGameState = 2,
    OpConfigString = 3,  // [short] index [bigstring] text; only inside a game state
    OpBaseline = 4,      // [10 bits] entity number [entity delta from nothing]; likewise
    OpServerCommand = 5, // [long] sequence [string] command for the game module
    // [long] server time [byte] delta frame, 0 for none [byte] flags [byte] area mask length
    // [bytes] area mask [player state delta] [entity deltas, each by 10-bit number, up to 1023]
    OpSnapshot = 7,
    OpEnd = 8,
    // An ETTV relay's recording only: after a snapshot, the player state of every client the
    // relay saw, each as [byte] client number [player state delta], up to the client number 255
    OpRelayPlayerStates = 9,
    // likewise, inside a game state: [10 bits] entity number [entity delta from its baseline]
    // [server part], the entity as it was when the recording began
    OpRelayCurrentState = 10,
};

constexpr int MaxConfigStrings = 1024;
constexpr int ServerInfoString = 0;
constexpr int SystemInfoString = 1;
constexpr int MaxClients = 64;
constexpr int MaxObjectiveNames = 18; // this game's objective triggers (MAX_OID_TRIGGERS)
constexpr int MaxGameStrings = 32;    // its strings for messages (MAX_CSSTRINGS)
constexpr int EntityNumberBits = 10;
constexpr int MaxEntities = 1 << EntityNumberBits;
constexpr int BigStringChars = 8192; // a config string, terminator included
constexpr int StringChars = 1024;    // a server command
constexpr int FloatAsIntegerBits = 13;

// The largest message any of the supported engines sends; a longer record is a broken file.
constexpr int LargestMessage = 32768;

constexpr int BackupFrames = 32; // the snapshots a delta may name, as the engines keep them

// How the player state sends its arrays after its fields.
enum class PlayerArrays
{
    Arena,     // stats, persistant, ammo, powerups behind one bit
    Territory, // the same four (holdable for ammo), then ammo and clip in groups of sixteen
};

// What differs between the engine families whose recordings are read.
struct Protocol
{
    int number = 0;
    int firstPlayerString = 0; // the config string of client 0
    int levelStartString = 0;  // the config string that holds the level's start time
    // This game's config strings that announcements name things by: the objectives' names
    // (CS_OID_TRIGGERS) and the strings of messages (CS_STRINGS); -1 for the other games.
    int firstObjectiveString = -1;
    int firstGameString = -1;
    // The config strings that tell the round's result; -1 where the game has none. This game:
    // the winner a map's script names (CS_MULTI_MAPWINNER) and the game's state (CS_WOLFINFO),
    // which says when the round is over. The other games: the two teams' scores (CS_SCORES1,
    // then CS_SCORES2) and whether the intermission began (CS_INTERMISSION).
    int winnerString = -1;
    int gameStateString = -1;
    int firstScoreString = -1;
    int intermissionString = -1;
    int largestMessage = 0;
    // The entities the client keeps for deltas (MAX_PARSE_ENTITIES): a delta from a frame
    // whose entities it has since overwritten is dropped.
    int parseEntities = 0;
    // The entity fields in the order a delta sends them, and their widths alone.
    std::span<const NetField> entityFields;
    std::span<const quint8> entityWidths;
    // A field count above the table's is cut to it (this game's engine does so) rather than
    // refused.
    bool clampsFieldCount = false;
    // Where each of EventEntity's fields lies in entityFields, by EventEntity::Field; NoField
    // for one the protocol does not have.
    std::span<const quint8> eventFields;
    // The player state's fields and widths, as the entity's; their integers carry no zero bit.
    std::span<const NetField> playerFields;
    std::span<const quint8> playerWidths;
    PlayerArrays playerArrays = PlayerArrays::Arena;
    // An ETTV relay's recording of this game: every entity sent with its server part
    // (serverpart.h), and the player states of all clients after each snapshot.
    bool relay = false;
};

// The protocol with that number, or null when its recordings are not read.
const Protocol* findProtocol(int number);
// The same protocol as an ETTV relay records it, or null when there is none.
const Protocol* findRelayProtocol(const Protocol& protocol);

// Whether config string `index` tells the round's result under `protocol`.
bool isRoundString(const Protocol& protocol, int index);

} // namespace krellix::demo
