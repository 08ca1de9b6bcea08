#pragma once

#include "core/demo/demoprotocol.h"
#include "core/demo/packedvalues.h"

#include <QtGlobal>

#include <array>

namespace krellix::demo {

class DemoMessage;
class DemoMessageWriter;

constexpr int PlayerArrayLength = 16;
constexpr int TerritoryWeapons = 64;

// Every field of an entity, by the place its protocol's table gives it; floats as their bits.
struct WholeEntity
{
    using Fields = PackedValues<MaxEntityFields>;

    int number = -1; // -1: no entity (a slot without a baseline)
    Fields fields;

    bool operator==(const WholeEntity&) const = default;
};

// Every field of the recording player's state, then its arrays: stats, persistant, then ammo
// (the other games) or holdable (this game), then powerups, sixteen each; this game adds ammo
// and clips for each of its weapons.
struct WholePlayer
{
    static constexpr int FirstArray = MaxPlayerFields;
    static constexpr int Ammo = FirstArray + 4 * PlayerArrayLength;
    static constexpr int Clips = Ammo + TerritoryWeapons;
    using Values = PackedValues<Clips + TerritoryWeapons>;

    Values values;

    bool operator==(const WholePlayer&) const = default;
};

// Reads the change of entity `number` from `from` into `to`, the number already read; false
// when the change removes the entity. A broken message leaves `to` undefined.
bool readEntity(DemoMessage& message, const Protocol& protocol, int number, const WholeEntity& from,
                WholeEntity& to);
// Writes `to` as a change of `from`, its number first, as the engine does; an entity that did
// not change is written only when `force` is set.
void writeEntity(DemoMessageWriter& message, const Protocol& protocol, const WholeEntity& from,
                 const WholeEntity& to, bool force);
// Writes that entity `number` is gone.
void writeRemoval(DemoMessageWriter& message, int number);

void readPlayer(DemoMessage& message, const Protocol& protocol, const WholePlayer& from,
                WholePlayer& to);
void writePlayer(DemoMessageWriter& message, const Protocol& protocol, const WholePlayer& from,
                 const WholePlayer& to);

} // namespace krellix::demo
