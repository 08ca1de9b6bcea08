#pragma once

#include <span>
#include <string_view>

namespace krellix {

// A field of the engine's entity or player state as its msg.c lists it: the width of an
// integer (negative for a signed one), 0 for a float.
struct EngineField
{
    std::string_view name;
    int bits = 0;
};

// Whether `protocol` is one of the other games' of the engine family (68, 71); the writer
// writes any other number as this game's.
bool isArenaProtocol(int protocol);

// The field tables of the engine that records `protocol`, typed from the engines' sources apart
// from the program's own tables, in the order a delta sends them.
struct EngineFields
{
    std::span<const EngineField> entity;
    std::span<const EngineField> player;
};
const EngineFields& engineFields(int protocol);

// The place of the field called `name`, which must be there.
int fieldIndex(std::span<const EngineField> fields, std::string_view name);

} // namespace krellix
