#include "core/demoprotocol.h"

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
// clang-format on

constexpr std::array<Protocol, 4> Supported = {{
    {68, 544, 16384, ArenaEntityFields},
    {71, 544, 16384, ArenaEntityFields},
    {83, 689, LargestMessage, TerritoryEntityFields},
    {84, 689, LargestMessage, TerritoryEntityFields},
}};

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

} // namespace krellix::demo
