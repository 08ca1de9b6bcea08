#include "core/demo/demoprotocol.h"

#include <algorithm>
#include <array>

namespace krellix::demo {

namespace {

// Field widths: F for a float, E for an entity number.
constexpr quint8 F = 0;
constexpr quint8 E = EntityNumberBits;

// clang-format off
// The entity fields of the other games of the engine family (protocols 68 and 71), in the
// order of ioquake3's entityStateFields.
constexpr std::array<quint8, 51> ArenaEntityFields = {
    32,          // pos.trTime
    F, F,        // pos.trBase[0..1]
    F, F,        // pos.trDelta[0..1]
    F,           // pos.trBase[2]
    F,           // apos.trBase[1]
    F,           // pos.trDelta[2]
    F,           // apos.trBase[0]
    10,          // event
    F,           // angles2[1]
    8,           // eType
    8,           // torsoAnim
    8,           // eventParm
    8,           // legsAnim
    E,           // groundEntityNum
    8,           // pos.trType
    19,          // eFlags
    E,           // otherEntityNum
    8,           // weapon
    8,           // clientNum
    F,           // angles[1]
    32,          // pos.trDuration
    8,           // apos.trType
    F, F, F,     // origin[0..2]
    24,          // solid
    16,          // powerups
    8,           // modelindex
    E,           // otherEntityNum2
    8,           // loopSound
    8,           // generic1
    F,           // origin2[2]
    F, F,        // origin2[0..1]
    8,           // modelindex2
    F,           // angles[0]
    32,          // time
    32,          // apos.trTime
    32,          // apos.trDuration
    F,           // apos.trBase[2]
    F, F, F,     // apos.trDelta[0..2]
    32,          // time2
    F,           // angles[2]
    F,           // angles2[0]
    F,           // angles2[2]
    32,          // constantLight
    16,          // frame
};

// The entity fields of this game (protocols 83 and 84), in the order of its entityStateFields.
constexpr std::array<quint8, 71> TerritoryEntityFields = {
    8,           // eType
    24,          // eFlags
    8,           // pos.trType
    32,          // pos.trTime
    32,          // pos.trDuration
    F, F, F,     // pos.trBase[0..2]
    F, F, F,     // pos.trDelta[0..2]
    8,           // apos.trType
    32,          // apos.trTime
    32,          // apos.trDuration
    F, F, F,     // apos.trBase[0..2]
    F, F, F,     // apos.trDelta[0..2]
    32,          // time
    32,          // time2
    F, F, F,     // origin[0..2]
    F, F, F,     // origin2[0..2]
    F, F, F,     // angles[0..2]
    F, F, F,     // angles2[0..2]
    E,           // otherEntityNum
    E,           // otherEntityNum2
    E,           // groundEntityNum
    8,           // loopSound
    32,          // constantLight
    32,          // dl_intensity
    9,           // modelindex
    9,           // modelindex2
    16,          // frame
    8,           // clientNum
    24,          // solid
    10,          // event
    8,           // eventParm
    8,           // eventSequence
    8, 8, 8, 8,  // events[0..3]
    8, 8, 8, 8,  // eventParms[0..3]
    16,          // powerups
    8,           // weapon
    10,          // legsAnim
    10,          // torsoAnim
    10,          // density
    32,          // dmgFlags
    32,          // onFireStart
    32,          // onFireEnd
    8,           // nextWeapon
    8,           // teamNum
    32,          // effect1Time
    32,          // effect2Time
    32,          // effect3Time
    4,           // animMovetype
    2,           // aiState
};

// The player state fields of the other games of the engine family (ioquake3's
// playerStateFields); pm_time, weaponTime and viewheight are signed there.
constexpr std::array<quint8, 48> ArenaPlayerFields = {
    32,          // commandTime
    F, F,        // origin[0..1]
    8,           // bobCycle
    F, F,        // velocity[0..1]
    F,           // viewangles[1]
    F,           // viewangles[0]
    16,          // weaponTime
    F,           // origin[2]
    F,           // velocity[2]
    8,           // legsTimer
    16,          // pm_time
    16,          // eventSequence
    8,           // torsoAnim
    4,           // movementDir
    8,           // events[0]
    8,           // legsAnim
    8,           // events[1]
    16,          // pm_flags
    E,           // groundEntityNum
    4,           // weaponstate
    16,          // eFlags
    10,          // externalEvent
    16,          // gravity
    16,          // speed
    16,          // delta_angles[1]
    8,           // externalEventParm
    8,           // viewheight
    8,           // damageEvent
    8,           // damageYaw
    8,           // damagePitch
    8,           // damageCount
    8,           // generic1
    8,           // pm_type
    16,          // delta_angles[0]
    16,          // delta_angles[2]
    12,          // torsoTimer
    8, 8,        // eventParms[0..1]
    8,           // clientNum
    5,           // weapon
    F,           // viewangles[2]
    F, F, F,     // grapplePoint[0..2]
    E,           // jumppad_ent
    16,          // loopSound
};

// The player state fields of this game (its playerStateFields); pm_time, weaponTime,
// weaponDelay, grenadeTimeLeft and viewheight are signed there.
constexpr std::array<quint8, 77> TerritoryPlayerFields = {
    32,          // commandTime
    8,           // pm_type
    8,           // bobCycle
    16,          // pm_flags
    16,          // pm_time
    F, F, F,     // origin[0..2]
    F, F, F,     // velocity[0..2]
    16,          // weaponTime
    16,          // weaponDelay
    16,          // grenadeTimeLeft
    16,          // gravity
    F,           // leanf
    16,          // speed
    16, 16, 16,  // delta_angles[0..2]
    E,           // groundEntityNum
    16,          // legsTimer
    16,          // torsoTimer
    10,          // legsAnim
    10,          // torsoAnim
    8,           // movementDir
    24,          // eFlags
    8,           // eventSequence
    8, 8, 8, 8,  // events[0..3]
    8, 8, 8, 8,  // eventParms[0..3]
    8,           // clientNum
    32, 32,      // weapons[0..1]
    7,           // weapon
    4,           // weaponstate
    10,          // weapAnim
    F, F, F,     // viewangles[0..2]
    8,           // viewheight
    8,           // damageEvent
    8,           // damageYaw
    8,           // damagePitch
    8,           // damageCount
    F, F, F,     // mins[0..2]
    F, F, F,     // maxs[0..2]
    F,           // crouchMaxZ
    F,           // crouchViewHeight
    F,           // standViewHeight
    F,           // deadViewHeight
    F,           // runSpeedScale
    F,           // sprintSpeedScale
    F,           // crouchSpeedScale
    F,           // friction
    8,           // viewlocked
    16,          // viewlocked_entNum
    8,           // nextWeapon
    8,           // teamNum
    32,          // onFireStart
    8,           // curWeapHeat
    8,           // aimSpreadScale
    8,           // serverCursorHint
    8,           // serverCursorHintVal
    32,          // classWeaponTime
    8,           // identifyClient
    8,           // identifyClientHealth
    2,           // aiState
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
            .firstScoreString = 6,
            .intermissionString = 22,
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
            .winnerString = 14,
            .gameStateString = 21,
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

bool isRoundString(const Protocol& protocol, int index)
{
    const int scores = protocol.firstScoreString;
    return index >= 0 && (index == protocol.winnerString || index == protocol.gameStateString ||
                          index == protocol.intermissionString ||
                          (scores >= 0 && (index == scores || index == scores + 1)));
}

bool isRoundString(int index)
{
    return std::any_of(Supported.begin(), Supported.end(), [index](const Protocol& protocol) {
        return isRoundString(protocol, index);
    });
}

} // namespace krellix::demo
