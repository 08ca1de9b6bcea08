/*
 * Holds the tables that turn a mod's kill numbers into facts and readable names. modFacts() picks
 * one of four constant records by protocol and game name; meansName() then looks a number up in
 * that record's lists. The records only point into the arrays here, which live as long as the
 * program, so the returned references and spans stay valid. A name's place in its array is its
 * number, so an entry added or removed in the middle renames all that follow.
 */
#include "core/demomods.h"

#include <array>

namespace krellix {

namespace {

// The other games of the engine family, then what follows them in the base game and in mods
// built with the mission pack's weapons (as the open arena game is).
constexpr std::array<const char*, 23> ArenaMeans = {
    "Unknown",  "Shotgun",       "Gauntlet", "Machinegun",    "Grenade",      "Grenade splash",
    "Rocket",   "Rocket splash", "Plasma",   "Plasma splash", "Railgun",      "Lightning",
    "BFG",      "BFG splash",    "Water",    "Slime",         "Lava",         "Crushed",
    "Telefrag", "Falling",       "Suicide",  "Target laser",  "Trigger hurt",
};
// Continues the 23 shared names, numbered 0 to 22, so this one is number 23.
constexpr std::array<const char*, 1> BaseGameMeans = {"Grapple"};
// Also starts at 23: "Nailgun" is 23 and "Grapple" 28, while 23 is "Grapple" in the base game's
// list.
constexpr std::array<const char*, 6> MissionPackMeans = {
    "Nailgun", "Chaingun", "Proximity mine", "Kamikaze", "Juiced", "Grapple",
};

// This game as its original release and ETpro number them.
constexpr std::array<const char*, 65> TerritoryMeans = {
    "Unknown",
    "Machinegun",
    "Browning",
    "MG42",
    "Grenade",
    "Rocket",
    "Knife",
    "Luger",
    "Colt",
    "MP40",
    "Thompson",
    "Sten",
    "Garand",
    "Snooper scope",
    "Silenced Luger",
    "FG42",
    "FG42 scope",
    "Panzerfaust",
    "Grenade",
    "Flamethrower",
    "Grenade",
    "Cross",
    "Map mortar",
    "Map mortar splash",
    "Kicked",
    "Grabber",
    "Dynamite",
    "Airstrike",
    "Syringe",
    "Ammo",
    "Artillery",
    "Water",
    "Slime",
    "Lava",
    "Crushed",
    "Telefrag",
    "Falling",
    "Suicide",
    "Target laser",
    "Trigger hurt",
    "Explosive",
    "Carbine",
    "Kar98",
    "GPG40",
    "M7",
    "Landmine",
    "Satchel",
    "Tripmine",
    "Smoke bomb",
    "Mobile MG42",
    "Silenced Colt",
    "Garand scope",
    "Construction",
    "Construction",
    "Construction",
    "K43",
    "K43 scope",
    "Mortar",
    "Akimbo Colts",
    "Akimbo Lugers",
    "Akimbo silenced Colts",
    "Akimbo silenced Lugers",
    "Smoke grenade",
    "Swap places",
    "Switched team",
};

// The ET: Legacy mod dropped a few and added its own weapons at the end.
constexpr std::array<const char*, 67> LegacyMeans = {
    "Unknown",
    "Machinegun",
    "Browning",
    "MG42",
    "Grenade",
    "Knife",
    "Luger",
    "Colt",
    "MP40",
    "Thompson",
    "Sten",
    "Garand",
    "Silenced Luger",
    "FG42",
    "FG42 scope",
    "Panzerfaust",
    "Grenade",
    "Flamethrower",
    "Grenade",
    "Map mortar",
    "Map mortar splash",
    "Kicked",
    "Dynamite",
    "Airstrike",
    "Syringe",
    "Ammo",
    "Artillery",
    "Water",
    "Slime",
    "Lava",
    "Crushed",
    "Telefrag",
    "Falling",
    "Suicide",
    "Target laser",
    "Trigger hurt",
    "Explosive",
    "Carbine",
    "Kar98",
    "GPG40",
    "M7",
    "Landmine",
    "Satchel",
    "Smoke bomb",
    "Mobile MG42",
    "Silenced Colt",
    "Garand scope",
    "Construction",
    "Construction",
    "Construction",
    "K43",
    "K43 scope",
    "Mortar",
    "Akimbo Colts",
    "Akimbo Lugers",
    "Akimbo silenced Colts",
    "Akimbo silenced Lugers",
    "Smoke grenade",
    "Swap places",
    "Switched team",
    "Shove",
    "Ka-Bar",
    "Mobile Browning",
    "Mortar",
    "Bazooka",
    "Backstab",
    "MP34",
};

// Added to the obituary event to give the entity type of a kill: 13 + 60 = 73 for the arena
// records, 51 + 70 = 121 for Territory and 51 + 68 = 119 for Legacy.
constexpr int ArenaEventBase = 13;
constexpr int TerritoryEventBase = 51;

const ModFacts Arena{ArenaEventBase, 60, ArenaMeans, BaseGameMeans};
const ModFacts MissionPack{ArenaEventBase, 60, ArenaMeans, MissionPackMeans};
const ModFacts Territory{TerritoryEventBase, 70, TerritoryMeans, {}};
const ModFacts Legacy{TerritoryEventBase, 68, LegacyMeans, {}, true};

} // namespace

// Each input gets a record: from protocol 83 up, a name other than "legacy", even an empty one,
// falls back to Territory.
const ModFacts& modFacts(int protocol, QByteArrayView gameName)
{
    if (protocol >= 83)
        return gameName.compare("legacy", Qt::CaseInsensitive) == 0 ? Legacy : Territory;
    // Below 83, a missing name counts as the base game; any other name than "baseq3" is taken for
    // a mod with the mission pack's weapons.
    const bool plain = gameName.isEmpty() || gameName.compare("baseq3", Qt::CaseInsensitive) == 0;
    return plain ? Arena : MissionPack;
}

QString meansName(const ModFacts& mod, int number)
{
    const int count = int(mod.means.size());
    if (number >= 0 && number < count)
        return QString::fromLatin1(mod.means[number]);
    // Number 23 in the base game gives 23 - 23 = 0, "Grapple"; 24 lies past its single extra name
    // and comes back as "24".
    if (number >= count && number - count < int(mod.moreMeans.size()))
        return QString::fromLatin1(mod.moreMeans[number - count]);
    // Negative numbers end up here too, as both lookups need a number of at least 0.
    return QString::number(number);
}

} // namespace krellix
