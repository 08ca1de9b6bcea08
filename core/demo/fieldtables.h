#pragma once

#include <QtGlobal>

#include <array>
#include <span>
#include <string_view>

namespace krellix::demo {

// A field of an entity or of a player state as a delta sends it, under the engine's name for it
// (its msg.c's NETF and PSF): the width of an integer, 0 for a float (sent as a whole number in
// 13 bits or in full). The engines read a few integers as signed; their bits are the same, so
// the width is all the reading and the writing need.
struct NetField
{
    std::string_view name;
    quint8 bits = 0;
};

// A field that a table does not have.
constexpr quint8 NoField = 0xff;

// The place of the field called `name` in `table`, or NoField.
constexpr quint8 findField(std::span<const NetField> table, std::string_view name)
{
    for (std::size_t place = 0; place < table.size(); ++place) {
        if (table[place].name == name)
            return quint8(place);
    }
    return NoField;
}

// The place of the field called `name`, found when the program is compiled: a name the table
// does not have fails to compile.
consteval quint8 fieldPlace(std::span<const NetField> table, std::string_view name)
{
    const quint8 place = findField(table, name);
    if (place == NoField)
        throw "no field of that name in the table";
    return place;
}

// The widths of a table's fields by place: what the reading and the writing of every delta
// take, a byte each, so that the loop over a delta's fields stays at its shortest.
template <std::size_t Count>
constexpr std::array<quint8, Count> widthsOf(const std::array<NetField, Count>& table)
{
    std::array<quint8, Count> widths{};
    for (std::size_t place = 0; place < Count; ++place)
        widths[place] = table[place].bits;
    return widths;
}

namespace fieldtables {

constexpr quint8 Float = 0;
constexpr quint8 EntityNumber = 10; // GENTITYNUM_BITS
constexpr quint8 Animation = 10;    // this game's ANIM_BITS

// clang-format off
// The entity fields of the other games of the engine family (protocols 68 and 71), in the
// order of ioquake3's entityStateFields.
inline constexpr std::array<NetField, 51> ArenaEntity = {{
    {"pos.trTime", 32},
    {"pos.trBase[0]", Float},
    {"pos.trBase[1]", Float},
    {"pos.trDelta[0]", Float},
    {"pos.trDelta[1]", Float},
    {"pos.trBase[2]", Float},
    {"apos.trBase[1]", Float},
    {"pos.trDelta[2]", Float},
    {"apos.trBase[0]", Float},
    {"event", 10},
    {"angles2[1]", Float},
    {"eType", 8},
    {"torsoAnim", 8},
    {"eventParm", 8},
    {"legsAnim", 8},
    {"groundEntityNum", EntityNumber},
    {"pos.trType", 8},
    {"eFlags", 19},
    {"otherEntityNum", EntityNumber},
    {"weapon", 8},
    {"clientNum", 8},
    {"angles[1]", Float},
    {"pos.trDuration", 32},
    {"apos.trType", 8},
    {"origin[0]", Float},
    {"origin[1]", Float},
    {"origin[2]", Float},
    {"solid", 24},
    {"powerups", 16},
    {"modelindex", 8},
    {"otherEntityNum2", EntityNumber},
    {"loopSound", 8},
    {"generic1", 8},
    {"origin2[2]", Float},
    {"origin2[0]", Float},
    {"origin2[1]", Float},
    {"modelindex2", 8},
    {"angles[0]", Float},
    {"time", 32},
    {"apos.trTime", 32},
    {"apos.trDuration", 32},
    {"apos.trBase[2]", Float},
    {"apos.trDelta[0]", Float},
    {"apos.trDelta[1]", Float},
    {"apos.trDelta[2]", Float},
    {"time2", 32},
    {"angles[2]", Float},
    {"angles2[0]", Float},
    {"angles2[2]", Float},
    {"constantLight", 32},
    {"frame", 16},
}};

// The player state fields of the other games (ioquake3's playerStateFields); pm_time,
// weaponTime and viewheight are signed there.
inline constexpr std::array<NetField, 48> ArenaPlayer = {{
    {"commandTime", 32},
    {"origin[0]", Float},
    {"origin[1]", Float},
    {"bobCycle", 8},
    {"velocity[0]", Float},
    {"velocity[1]", Float},
    {"viewangles[1]", Float},
    {"viewangles[0]", Float},
    {"weaponTime", 16},
    {"origin[2]", Float},
    {"velocity[2]", Float},
    {"legsTimer", 8},
    {"pm_time", 16},
    {"eventSequence", 16},
    {"torsoAnim", 8},
    {"movementDir", 4},
    {"events[0]", 8},
    {"legsAnim", 8},
    {"events[1]", 8},
    {"pm_flags", 16},
    {"groundEntityNum", EntityNumber},
    {"weaponstate", 4},
    {"eFlags", 16},
    {"externalEvent", 10},
    {"gravity", 16},
    {"speed", 16},
    {"delta_angles[1]", 16},
    {"externalEventParm", 8},
    {"viewheight", 8},
    {"damageEvent", 8},
    {"damageYaw", 8},
    {"damagePitch", 8},
    {"damageCount", 8},
    {"generic1", 8},
    {"pm_type", 8},
    {"delta_angles[0]", 16},
    {"delta_angles[2]", 16},
    {"torsoTimer", 12},
    {"eventParms[0]", 8},
    {"eventParms[1]", 8},
    {"clientNum", 8},
    {"weapon", 5},
    {"viewangles[2]", Float},
    {"grapplePoint[0]", Float},
    {"grapplePoint[1]", Float},
    {"grapplePoint[2]", Float},
    {"jumppad_ent", EntityNumber},
    {"loopSound", 16},
}};

// The entity fields of this game (protocols 83 and 84), in the order of its entityStateFields.
inline constexpr std::array<NetField, 71> TerritoryEntity = {{
    {"eType", 8},
    {"eFlags", 24},
    {"pos.trType", 8},
    {"pos.trTime", 32},
    {"pos.trDuration", 32},
    {"pos.trBase[0]", Float},
    {"pos.trBase[1]", Float},
    {"pos.trBase[2]", Float},
    {"pos.trDelta[0]", Float},
    {"pos.trDelta[1]", Float},
    {"pos.trDelta[2]", Float},
    {"apos.trType", 8},
    {"apos.trTime", 32},
    {"apos.trDuration", 32},
    {"apos.trBase[0]", Float},
    {"apos.trBase[1]", Float},
    {"apos.trBase[2]", Float},
    {"apos.trDelta[0]", Float},
    {"apos.trDelta[1]", Float},
    {"apos.trDelta[2]", Float},
    {"time", 32},
    {"time2", 32},
    {"origin[0]", Float},
    {"origin[1]", Float},
    {"origin[2]", Float},
    {"origin2[0]", Float},
    {"origin2[1]", Float},
    {"origin2[2]", Float},
    {"angles[0]", Float},
    {"angles[1]", Float},
    {"angles[2]", Float},
    {"angles2[0]", Float},
    {"angles2[1]", Float},
    {"angles2[2]", Float},
    {"otherEntityNum", EntityNumber},
    {"otherEntityNum2", EntityNumber},
    {"groundEntityNum", EntityNumber},
    {"loopSound", 8},
    {"constantLight", 32},
    {"dl_intensity", 32},
    {"modelindex", 9},
    {"modelindex2", 9},
    {"frame", 16},
    {"clientNum", 8},
    {"solid", 24},
    {"event", 10},
    {"eventParm", 8},
    {"eventSequence", 8},
    {"events[0]", 8},
    {"events[1]", 8},
    {"events[2]", 8},
    {"events[3]", 8},
    {"eventParms[0]", 8},
    {"eventParms[1]", 8},
    {"eventParms[2]", 8},
    {"eventParms[3]", 8},
    {"powerups", 16},
    {"weapon", 8},
    {"legsAnim", Animation},
    {"torsoAnim", Animation},
    {"density", 10},
    {"dmgFlags", 32},
    {"onFireStart", 32},
    {"onFireEnd", 32},
    {"nextWeapon", 8},
    {"teamNum", 8},
    {"effect1Time", 32},
    {"effect2Time", 32},
    {"effect3Time", 32},
    {"animMovetype", 4},
    {"aiState", 2},
}};

// The player state fields of this game (its playerStateFields); pm_time, weaponTime,
// weaponDelay, grenadeTimeLeft and viewheight are signed there.
inline constexpr std::array<NetField, 77> TerritoryPlayer = {{
    {"commandTime", 32},
    {"pm_type", 8},
    {"bobCycle", 8},
    {"pm_flags", 16},
    {"pm_time", 16},
    {"origin[0]", Float},
    {"origin[1]", Float},
    {"origin[2]", Float},
    {"velocity[0]", Float},
    {"velocity[1]", Float},
    {"velocity[2]", Float},
    {"weaponTime", 16},
    {"weaponDelay", 16},
    {"grenadeTimeLeft", 16},
    {"gravity", 16},
    {"leanf", Float},
    {"speed", 16},
    {"delta_angles[0]", 16},
    {"delta_angles[1]", 16},
    {"delta_angles[2]", 16},
    {"groundEntityNum", EntityNumber},
    {"legsTimer", 16},
    {"torsoTimer", 16},
    {"legsAnim", Animation},
    {"torsoAnim", Animation},
    {"movementDir", 8},
    {"eFlags", 24},
    {"eventSequence", 8},
    {"events[0]", 8},
    {"events[1]", 8},
    {"events[2]", 8},
    {"events[3]", 8},
    {"eventParms[0]", 8},
    {"eventParms[1]", 8},
    {"eventParms[2]", 8},
    {"eventParms[3]", 8},
    {"clientNum", 8},
    {"weapons[0]", 32},
    {"weapons[1]", 32},
    {"weapon", 7},
    {"weaponstate", 4},
    {"weapAnim", 10},
    {"viewangles[0]", Float},
    {"viewangles[1]", Float},
    {"viewangles[2]", Float},
    {"viewheight", 8},
    {"damageEvent", 8},
    {"damageYaw", 8},
    {"damagePitch", 8},
    {"damageCount", 8},
    {"mins[0]", Float},
    {"mins[1]", Float},
    {"mins[2]", Float},
    {"maxs[0]", Float},
    {"maxs[1]", Float},
    {"maxs[2]", Float},
    {"crouchMaxZ", Float},
    {"crouchViewHeight", Float},
    {"standViewHeight", Float},
    {"deadViewHeight", Float},
    {"runSpeedScale", Float},
    {"sprintSpeedScale", Float},
    {"crouchSpeedScale", Float},
    {"friction", Float},
    {"viewlocked", 8},
    {"viewlocked_entNum", 16},
    {"nextWeapon", 8},
    {"teamNum", 8},
    {"onFireStart", 32},
    {"curWeapHeat", 8},
    {"aimSpreadScale", 8},
    {"serverCursorHint", 8},
    {"serverCursorHintVal", 8},
    {"classWeaponTime", 32},
    {"identifyClient", 8},
    {"identifyClientHealth", 8},
    {"aiState", 2},
}};
// clang-format on

inline constexpr auto ArenaEntityWidths = widthsOf(ArenaEntity);
inline constexpr auto ArenaPlayerWidths = widthsOf(ArenaPlayer);
inline constexpr auto TerritoryEntityWidths = widthsOf(TerritoryEntity);
inline constexpr auto TerritoryPlayerWidths = widthsOf(TerritoryPlayer);

} // namespace fieldtables

// The longest tables of the protocols: what a whole entity or player state holds room for.
constexpr int MaxEntityFields = int(fieldtables::TerritoryEntity.size());
constexpr int MaxPlayerFields = int(fieldtables::TerritoryPlayer.size());
static_assert(MaxEntityFields >= int(fieldtables::ArenaEntity.size()) &&
              MaxPlayerFields >= int(fieldtables::ArenaPlayer.size()));

} // namespace krellix::demo
