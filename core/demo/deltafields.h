#pragma once

#include "core/demo/demomessage.h"
#include "core/demo/demoprotocol.h"

#include <bit>
#include <span>

namespace krellix::demo {

class DemoMessageWriter;

// The fields of an entity or of a player state as a delta sends them (the engine's
// MSG_ReadDeltaEntity and MSG_ReadDeltaPlayerstate, and their writers): up to a count of fields,
// each behind a bit set when it changed. A float (width 0) comes as a whole number in 13 bits
// biased by 4096, or as all 32 bits, behind a bit telling which; an integer in its width. An
// entity's fields put either behind one more bit, clear for zero.
enum class DeltaOf
{
    Entity,
    PlayerState,
};

// The new value of a field of that width: the float's bits, or the integer.
inline quint32 readFieldValue(DemoMessage& message, int width, DeltaOf of)
{
    if (of == DeltaOf::Entity && !message.bit())
        return 0;
    if (width != 0)
        return message.bits(width);
    if (message.bit())
        return message.bits(32);
    constexpr int Bias = 1 << (FloatAsIntegerBits - 1);
    return std::bit_cast<quint32>(float(int(message.bits(FloatAsIntegerBits)) - Bias));
}

// Reads the first `count` fields of the table of `widths` and calls set(field, value) for each
// one that changed.
template <typename Set>
void readChangedFields(DemoMessage& message, std::span<const quint8> widths, int count, DeltaOf of,
                       Set set)
{
    for (int field = 0; field < count && !message.broken(); ++field) {
        if (message.bit())
            set(field, readFieldValue(message, widths[field], of));
    }
}

// Reads the start of an entity's change, after its number: -1 when the change removes the
// entity, else how many fields it runs to (0: the entity is as before). A count past the
// protocol's table is cut to it where the protocol's engine does so, else breaks the message.
inline int readEntityFieldCount(DemoMessage& message, const Protocol& protocol)
{
    if (message.bit()) // removed
        return -1;
    if (!message.bit()) // the same as before
        return 0;
    const int count = message.byte();
    const int known = int(protocol.entityWidths.size());
    if (count <= known)
        return count;
    if (protocol.clampsFieldCount)
        return known;
    message.markBroken();
    return -1;
}

// Reads an entity's change, after its number, past: nothing of it is kept.
inline void skipEntity(DemoMessage& message, const Protocol& protocol)
{
    const int count = readEntityFieldCount(message, protocol);
    if (count > 0)
        readChangedFields(message, protocol.entityWidths, count, DeltaOf::Entity,
                          [](int, quint32) {});
}

// Writes the first `count` fields as readChangedFields reads them: those where `to` differs
// from `from` with their value in `to`.
void writeChangedFields(DemoMessageWriter& message, std::span<const quint8> widths,
                        const quint32* from, const quint32* to, int count, DeltaOf of);

} // namespace krellix::demo
