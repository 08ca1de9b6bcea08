#pragma once

#include "core/demo/demoprotocol.h"

#include <QtGlobal>

#include <array>

namespace krellix::demo {

class DemoMessage;

// The fields of an entity that tell what event it stands for. The others are read past: their
// values never change how later messages are read, so an entity needs no more than these.
struct EntityState
{
    // The engine's names: eType, eFlags, time, time2, otherEntityNum, otherEntityNum2,
    // eventParm, weapon, loopSound, then the fields only this game has: density, teamNum,
    // effect1Time, effect2Time, effect3Time (a popup message's parts).
    enum Field
    {
        Type,
        Flags,
        Time,
        Time2,
        OtherEntity,
        OtherEntity2,
        EventParm,
        Weapon,
        LoopSound,
        Density,
        Team,
        Effect1,
        Effect2,
        Effect3,
        FieldCount,
    };

    int number = -1;
    std::array<quint32, FieldCount> fields{};

    quint32 operator[](Field field) const { return fields[field]; }
    bool operator==(const EntityState&) const = default;
};

// Where each kept field lies in the protocol's entity field table, by EntityState::Field;
// demo::NoField for one the protocol does not have.
std::array<quint8, EntityState::FieldCount> keptFieldPlaces(const demo::Protocol& protocol);

// Reads entity changes as the protocol's field table sends them.
class EntityDecoder
{
public:
    explicit EntityDecoder(const demo::Protocol& protocol);

    // Reads the change of entity `number` from `from` into `to`, the number already read;
    // false when the change removes the entity. A broken message leaves `to` undefined.
    bool read(DemoMessage& message, int number, const EntityState& from, EntityState& to) const;

private:
    const demo::Protocol& protocol_;
    // The kept field each table field lands in, or -1.
    std::array<qint8, 128> keptAs_;
};

// Passes over a player state's change: the reader keeps nothing of it.
void skipPlayerState(DemoMessage& message, const demo::Protocol& protocol);

} // namespace krellix::demo
