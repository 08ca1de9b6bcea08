#include "core/demo/demoprotocol.h"

#include <array>

namespace krellix::demo {

namespace {

// Field widths: F for a float, E for an entity number.
constexpr quint8 F = 0;
constexpr quint8 E = EntityNumberBits;

// clang-format off
// The entity fields of the other games of the engine family (protocols 68 and 71).
constexpr std::array<quint8, 51> ArenaEntityFields = {
    32,  F,  F,  F,  F,  F,  F,  F,  F, 10,  F,  8,
     8,  8,  8,  E,  8, 19,  E,  8,  8,  F, 32,  8,
     F,  F,  F, 24, 16,  8,  E,  8,  8,  F,  F,  F,
     8,  F, 32, 32, 32,  F,  F,  F,  F, 32,  F,  F,
     F, 32, 16,
};

// The entity fields of this game (protocols 83 and 84).
constexpr std::array<quint8, 71> TerritoryEntityFields = {
     8, 24,  8, 32, 32,  F,  F,  F,  F,  F,  F,  8,
    32, 32,  F,  F,  F,  F,  F,  F, 32, 32,  F,  F,
     F,  F,  F,  F,  F,  F,  F,  F,  F,  F,  E,  E,
     E,  8, 32, 32,  9,  9, 16,  8, 24, 10,  8,  8,
     8,  8,  8,  8,  8,  8,  8,  8, 16,  8, 10, 10,
    10, 32, 32, 32,  8,  8, 32, 32, 32,  4,  2,
};

// The player state fields of the other games of the engine family.
constexpr std::array<quint8, 48> ArenaPlayerFields = {
    32,  F,  F,  8,  F,  F,  F,  F, 16,  F,  F,  8,
    16, 16,  8,  4,  8,  8,  8, 16,  E,  4, 16, 10,
    16, 16, 16,  8,  8,  8,  8,  8,  8,  8,  8, 16,
    16, 12,  8,  8,  8,  5,  F,  F,  F,  F,  E, 16,
};

// The player state fields of this game.
constexpr std::array<quint8, 77> TerritoryPlayerFields = {
    32,  8,  8, 16, 16,  F,  F,  F,  F,  F,  F, 16,
    16, 16, 16,  F, 16, 16, 16, 16,  E, 16, 16, 10,
    10,  8, 24,  8,  8,  8,  8,  8,  8,  8,  8,  8,
     8, 32, 32,  7,  4, 10,  F,  F,  F,  8,  8,  8,
     8,  8,  F,  F,  F,  F,  F,  F,  F,  F,  F,  F,
     F,  F,  F,  F,  8, 16,  8,  8, 32,  8,  8,  8,
     8, 32,  8,  8,  2,
};
// clang-format on

constexpr EventFieldPlaces ArenaEventFields = {.type = 11,
                                               .flags = 17,
                                               .time = 38,
                                               .time2 = 45,
                                               .otherEntity = 18,
                                               .otherEntity2 = 30,
                                               .eventParm = 13,
                                               .weapon = 19,
                                               .loopSound = 31};
constexpr EventFieldPlaces TerritoryEventFields = {.type = 0,
                                                   .flags = 1,
                                                   .time = 20,
                                                   .time2 = 21,
                                                   .otherEntity = 34,
                                                   .otherEntity2 = 35,
                                                   .eventParm = 46,
                                                   .weapon = 57,
                                                   .loopSound = 37,
                                                   .density = 60,
                                                   .team = 65,
                                                   .effect1 = 66,
                                                   .effect2 = 67,
                                                   .effect3 = 68};

constexpr Protocol arena(int number)
{
    return {.number = number,
            .firstPlayerString = 544,
            .levelStartString = 21,
            .largestMessage = 16384,
            .parseEntities = BackupFrames * 256, // ioquake3's, whose clients record these
            .entityFields = ArenaEntityFields,
            .eventFields = ArenaEventFields,
            .playerFields = ArenaPlayerFields,
            .playerArrays = PlayerArrays::Arena};
}

constexpr Protocol territory(int number)
{
    return {.number = number,
            .firstPlayerString = 689,
            .levelStartString = 11,
            .firstObjectiveString = 769,
            .firstGameString = 911,
            .largestMessage = LargestMessage,
            .parseEntities = 2048,
            .entityFields = TerritoryEntityFields,
            .clampsFieldCount = true,
            .eventFields = TerritoryEventFields,
            .playerFields = TerritoryPlayerFields,
            .playerArrays = PlayerArrays::Territory};
}

constexpr std::array<Protocol, 4> Supported = {arena(68), arena(71), territory(83), territory(84)};

} // namespace

const Protocol* findProtocol(int number)
{
    for (const Protocol& protocol : Supported) {
        if (protocol.number == number)
            return &protocol;
    }
    return nullptr;
}

bool isPlayerString(int index)
{
    for (const Protocol& protocol : Supported) {
        if (index >= protocol.firstPlayerString && index < protocol.firstPlayerString + MaxClients)
            return true;
    }
    return false;
}

bool isLevelStartString(int index)
{
    for (const Protocol& protocol : Supported) {
        if (index == protocol.levelStartString)
            return true;
    }
    return false;
}

bool isAnnouncementString(int index)
{
    for (const Protocol& protocol : Supported) {
        const int objectives = protocol.firstObjectiveString;
        const int strings = protocol.firstGameString;
        if ((objectives >= 0 && index >= objectives && index < objectives + MaxObjectiveNames) ||
            (strings >= 0 && index >= strings && index < strings + MaxGameStrings))
            return true;
    }
    return false;
}

} // namespace krellix::demo
