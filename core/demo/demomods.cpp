#include "core/demo/demomods.h"

#include <array>

namespace krellix::demo {

namespace {

// The other games of the engine family, then what follows them in the base game and in mods
// built with the mission pack's weapons (as the open arena game is).
constexpr std::array<const char*, 23> ArenaMeans = {
    "Unknown",  "Shotgun",       "Gauntlet", "Machinegun",    "Grenade",      "Grenade splash",
    "Rocket",   "Rocket splash", "Plasma",   "Plasma splash", "Railgun",      "Lightning",
    "BFG",      "BFG splash",    "Water",    "Slime",         "Lava",         "Crushed",
    "Telefrag", "Falling",       "Suicide",  "Target laser",  "Trigger hurt",
};
constexpr std::array<const char*, 1> BaseGameMeans = {"Grapple"};
constexpr std::array<const char*, 6> MissionPackMeans = {
    "Nailgun", "Chaingun", "Proximity mine", "Kamikaze", "Juiced", "Grapple",
};

// This game as its original release and ETpro number them.
constexpr std::array<const char*, 65> TerritoryMeans = {
    "Unknown",
    "Mounted MG",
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
    "Map mortar",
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
    "Garand",
    "K43",
    "Rifle grenade",
    "Rifle grenade",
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
    "Mounted MG",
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
    "Map mortar",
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
    "Garand",
    "K43",
    "Rifle grenade",
    "Rifle grenade",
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

// The entity types of events start after the games' own types: ET_EVENTS.
constexpr int ArenaEventBase = 13;
constexpr int TerritoryEventBase = 61;
constexpr int LegacyEventBase = 62; // ET: Legacy added a type before it

// EV_OBITUARY: ET: Legacy keeps the number of the original release, which its own list no
// longer counts to.
constexpr int ArenaObituary = 60;
constexpr int TerritoryObituary = 70;
constexpr int LegacyObituary = 68;

// EV_POPUPMESSAGE: only this game has it. ET: Legacy numbers it two lower, as it numbers the
// obituary.
constexpr int TerritoryPopupMessage = 126;
constexpr int LegacyPopupMessage = 124;

const ModFacts Arena{.eventBase = ArenaEventBase,
                     .obituary = ArenaObituary,
                     .means = ArenaMeans,
                     .moreMeans = BaseGameMeans};
const ModFacts MissionPack{.eventBase = ArenaEventBase,
                           .obituary = ArenaObituary,
                           .means = ArenaMeans,
                           .moreMeans = MissionPackMeans};
const ModFacts Territory{.eventBase = TerritoryEventBase,
                         .obituary = TerritoryObituary,
                         .popupMessage = TerritoryPopupMessage,
                         .means = TerritoryMeans};
// ETpro sends the obituary's means in eFlags, the victim in time and the killer in time2, as
// its recordings show.
const ModFacts Etpro{.eventBase = TerritoryEventBase,
                     .obituary = TerritoryObituary,
                     .popupMessage = TerritoryPopupMessage,
                     .victim = EventEntity::Time,
                     .killer = EventEntity::Time2,
                     .meansOfDeath = EventEntity::Flags,
                     .means = TerritoryMeans};
const ModFacts Legacy{.eventBase = LegacyEventBase,
                      .obituary = LegacyObituary,
                      .popupMessage = LegacyPopupMessage,
                      .means = LegacyMeans,
                      .headshotInLoopSound = true};

} // namespace

const ModFacts& modFacts(int protocol, QByteArrayView gameName)
{
    if (protocol >= 83) {
        if (gameName.compare("legacy", Qt::CaseInsensitive) == 0)
            return Legacy;
        return gameName.compare("etpro", Qt::CaseInsensitive) == 0 ? Etpro : Territory;
    }
    const bool plain = gameName.isEmpty() || gameName.compare("baseq3", Qt::CaseInsensitive) == 0;
    return plain ? Arena : MissionPack;
}

QString meansName(const ModFacts& mod, int number)
{
    const int count = int(mod.means.size());
    if (number >= 0 && number < count)
        return QString::fromLatin1(mod.means[number]);
    if (number >= count && number - count < int(mod.moreMeans.size()))
        return QString::fromLatin1(mod.moreMeans[number - count]);
    return QString::number(number);
}

} // namespace krellix::demo
