#pragma once

#include "core/demo/demoprotocol.h"

#include <QtGlobal>

#include <array>
#include <string_view>

namespace krellix::demo {

class DemoMessage;

// The fields of an entity that tell what event it stands for and where it is: the few the event
// reader keeps of the engine's whole entity state (WholeEntity keeps them all), so that the
// players' tracks come with the events from one reading. The others are read past: their values
// never change how later messages are read.
struct EventEntity
{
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
        // Where it is and which way it faces: a float's bits each.
        PositionX,
        PositionY,
        PositionZ,
        Yaw,
        // Only this game has these: a popup message's parts.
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
    bool operator==(const EventEntity&) const = default;
};

// The engine's name of each kept field, by EventEntity::Field: what the field tables are
// searched for.
constexpr std::array<std::string_view, EventEntity::FieldCount> EventFieldNames = [] {
    std::array<std::string_view, EventEntity::FieldCount> names;
    names[EventEntity::Type] = "eType";
    names[EventEntity::Flags] = "eFlags";
    names[EventEntity::Time] = "time";
    names[EventEntity::Time2] = "time2";
    names[EventEntity::OtherEntity] = "otherEntityNum";
    names[EventEntity::OtherEntity2] = "otherEntityNum2";
    names[EventEntity::EventParm] = "eventParm";
    names[EventEntity::Weapon] = "weapon";
    names[EventEntity::LoopSound] = "loopSound";
    names[EventEntity::PositionX] = "pos.trBase[0]";
    names[EventEntity::PositionY] = "pos.trBase[1]";
    names[EventEntity::PositionZ] = "pos.trBase[2]";
    names[EventEntity::Yaw] = "apos.trBase[1]";
    names[EventEntity::Density] = "density";
    names[EventEntity::Team] = "teamNum";
    names[EventEntity::Effect1] = "effect1Time";
    names[EventEntity::Effect2] = "effect2Time";
    names[EventEntity::Effect3] = "effect3Time";
    return names;
}();

// Where each kept field lies in an entity field table, found by name when the program is
// compiled; the fields from `absentFrom` on are NoField (those the table's games do not have).
template <std::size_t Count>
consteval std::array<quint8, EventEntity::FieldCount>
eventFieldPlaces(const std::array<NetField, Count>& table,
                 EventEntity::Field absentFrom = EventEntity::FieldCount)
{
    std::array<quint8, EventEntity::FieldCount> places{};
    for (int field = 0; field < EventEntity::FieldCount; ++field)
        places[field] = field < absentFrom ? fieldPlace(table, EventFieldNames[field]) : NoField;
    return places;
}

// Reads entity changes as the protocol's field table sends them, keeping the event fields.
class EventEntityDecoder
{
public:
    explicit EventEntityDecoder(const Protocol& protocol);

    // Reads the change of entity `number` from `from` into `to`, the number already read;
    // false when the change removes the entity. A broken message leaves `to` undefined.
    bool read(DemoMessage& message, int number, const EventEntity& from, EventEntity& to) const;

private:
    const Protocol& protocol_;
    // The kept field each table field lands in, or -1.
    std::array<qint8, MaxEntityFields> keptAs_;
};

// Where the recording player is, from their player state: float bits of the origin and the
// view's yaw, and the health (their first stat).
struct PlayerPlace
{
    std::array<quint32, 3> origin{};
    quint32 yaw = 0;
    qint16 health = 0;

    bool operator==(const PlayerPlace&) const = default;
};

// Where each of PlayerPlace's fields lies in a player state table, found by name.
struct PlayerPlaceFields
{
    explicit PlayerPlaceFields(const Protocol& protocol);

    std::array<quint8, 3> origin{};
    quint8 yaw = 0;
};

// Reads a player state's change of `from` into `to`, keeping the place and passing over the
// rest.
void readPlayerPlace(DemoMessage& message, const Protocol& protocol,
                     const PlayerPlaceFields& fields, const PlayerPlace& from, PlayerPlace& to);

// Passes over a player state's change, keeping nothing of it: a relay's states of every client.
void skipPlayerState(DemoMessage& message, const Protocol& protocol);

} // namespace krellix::demo
