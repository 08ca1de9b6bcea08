#include "core/demo/wholestate.h"

#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"

#include <bit>
#include <cmath>

namespace krellix::demo {

namespace {

static_assert(MaxEntityFields >= 71 && MaxPlayerFields >= 77);

constexpr int FloatBias = 1 << (FloatAsIntegerBits - 1);

// A float field's new value: zero (entity fields only), a small whole number in 13 bits, or
// all 32 bits.
quint32 readFloat(DemoMessage& message, bool zeroBit)
{
    if (zeroBit && !message.bit())
        return 0;
    if (message.bit())
        return message.bits(32);
    const int whole = int(message.bits(FloatAsIntegerBits)) - FloatBias;
    return std::bit_cast<quint32>(float(whole));
}

void writeFloat(DemoMessageWriter& message, quint32 bits, bool zeroBit)
{
    const float value = std::bit_cast<float>(bits);
    if (zeroBit) {
        message.bit(value != 0.0f);
        if (value == 0.0f)
            return;
    }
    // The engine's test: a whole number that the 13 bits hold once biased.
    const bool small = std::isfinite(value) && value == std::trunc(value) &&
                       value >= float(-FloatBias) && value < float(FloatBias);
    message.bit(!small);
    if (small)
        message.bits(quint32(int(value) + FloatBias), FloatAsIntegerBits);
    else
        message.bits(bits, 32);
}

// Sixteen values behind a 16-bit mask of those that changed.
void readMasked(DemoMessage& message, std::span<quint32> values, int valueBits)
{
    const quint32 mask = message.bits(16);
    for (int i = 0; i < PlayerArrayLength; ++i) {
        if (mask >> i & 1)
            values[i] = message.bits(valueBits);
    }
}

quint32 changedMask(std::span<const quint32> from, std::span<const quint32> to)
{
    quint32 mask = 0;
    for (int i = 0; i < PlayerArrayLength; ++i) {
        if (from[i] != to[i])
            mask |= 1u << i;
    }
    return mask;
}

void writeMasked(DemoMessageWriter& message, quint32 mask, std::span<const quint32> values,
                 int valueBits)
{
    message.shortValue(int(mask));
    for (int i = 0; i < PlayerArrayLength; ++i) {
        if (mask >> i & 1)
            message.bits(values[i], valueBits);
    }
}

// Groups of sixteen, each behind a bit telling whether any of them changed.
void readGroups(DemoMessage& message, std::span<quint32> values)
{
    for (std::size_t group = 0; group < values.size(); group += PlayerArrayLength) {
        if (message.bit())
            readMasked(message, values.subspan(group, PlayerArrayLength), 16);
    }
}

void writeGroups(DemoMessageWriter& message, std::span<const quint32> from,
                 std::span<const quint32> to)
{
    for (std::size_t group = 0; group < to.size(); group += PlayerArrayLength) {
        const quint32 mask = changedMask(from.subspan(group, PlayerArrayLength),
                                         to.subspan(group, PlayerArrayLength));
        message.bit(mask != 0);
        if (mask != 0)
            writeMasked(message, mask, to.subspan(group, PlayerArrayLength), 16);
    }
}

bool anyChanged(std::span<const quint32> from, std::span<const quint32> to)
{
    return !std::equal(from.begin(), from.end(), to.begin());
}

// The number of fields up to the last one that changed.
int changedCount(std::span<const quint8> fields, const quint32* from, const quint32* to)
{
    for (int count = int(fields.size()); count > 0; --count) {
        if (from[count - 1] != to[count - 1])
            return count;
    }
    return 0;
}

// The powerups are longs, the other arrays shorts.
int arrayBits(int array)
{
    return array == 3 ? 32 : 16;
}

} // namespace

bool readEntity(DemoMessage& message, const Protocol& protocol, int number, const WholeEntity& from,
                WholeEntity& to)
{
    if (message.bit()) // removed
        return false;
    to = from;
    to.number = number;
    if (!message.bit()) // the same as before
        return true;
    const std::span<const quint8> fields = protocol.entityFields;
    int count = message.byte();
    if (count > int(fields.size())) {
        if (!protocol.clampsFieldCount) {
            message.markBroken();
            return false;
        }
        count = int(fields.size());
    }
    for (int field = 0; field < count && !message.broken(); ++field) {
        if (!message.bit()) // unchanged
            continue;
        const int width = fields[field];
        if (width == 0)
            to.fields[field] = readFloat(message, true);
        else
            to.fields[field] = message.bit() ? message.bits(width) : 0;
    }
    return true;
}

void writeEntity(DemoMessageWriter& message, const Protocol& protocol, const WholeEntity& from,
                 const WholeEntity& to, bool force)
{
    const std::span<const quint8> fields = protocol.entityFields;
    const int count = changedCount(fields, from.fields.data(), to.fields.data());
    if (count == 0 && !force)
        return;
    message.bits(quint32(to.number), EntityNumberBits);
    message.bit(false); // not removed
    message.bit(count != 0);
    if (count == 0)
        return;
    message.byte(count);
    for (int field = 0; field < count; ++field) {
        const quint32 value = to.fields[field];
        const bool changed = value != from.fields[field];
        message.bit(changed);
        if (!changed)
            continue;
        if (fields[field] == 0) {
            writeFloat(message, value, true);
            continue;
        }
        message.bit(value != 0);
        if (value != 0)
            message.bits(value, fields[field]);
    }
}

void writeRemoval(DemoMessageWriter& message, int number)
{
    message.bits(quint32(number), EntityNumberBits);
    message.bit(true);
}

void readPlayer(DemoMessage& message, const Protocol& protocol, const WholePlayer& from,
                WholePlayer& to)
{
    to = from;
    const std::span<const quint8> fields = protocol.playerFields;
    const int count = message.byte();
    if (count > int(fields.size())) {
        message.markBroken();
        return;
    }
    for (int field = 0; field < count && !message.broken(); ++field) {
        if (!message.bit())
            continue;
        to.fields[field] =
            fields[field] == 0 ? readFloat(message, false) : message.bits(fields[field]);
    }
    if (message.bit()) {
        for (int array = 0; array < 4; ++array) {
            if (message.bit())
                readMasked(message, to.arrays[array], arrayBits(array));
        }
    }
    if (protocol.playerArrays != PlayerArrays::Territory)
        return;
    if (message.bit())
        readGroups(message, to.ammo);
    readGroups(message, to.clips);
}

void writePlayer(DemoMessageWriter& message, const Protocol& protocol, const WholePlayer& from,
                 const WholePlayer& to)
{
    const std::span<const quint8> fields = protocol.playerFields;
    const int count = changedCount(fields, from.fields.data(), to.fields.data());
    message.byte(count);
    for (int field = 0; field < count; ++field) {
        const quint32 value = to.fields[field];
        const bool changed = value != from.fields[field];
        message.bit(changed);
        if (!changed)
            continue;
        if (fields[field] == 0)
            writeFloat(message, value, false);
        else
            message.bits(value, fields[field]);
    }

    std::array<quint32, 4> masks{};
    for (int array = 0; array < 4; ++array)
        masks[array] = changedMask(from.arrays[array], to.arrays[array]);
    const bool anyArray = masks != std::array<quint32, 4>{};
    message.bit(anyArray);
    if (anyArray) {
        for (int array = 0; array < 4; ++array) {
            message.bit(masks[array] != 0);
            if (masks[array] != 0)
                writeMasked(message, masks[array], to.arrays[array], arrayBits(array));
        }
    }
    if (protocol.playerArrays != PlayerArrays::Territory)
        return;
    const bool ammoChanged = anyChanged(from.ammo, to.ammo);
    message.bit(ammoChanged);
    if (ammoChanged)
        writeGroups(message, from.ammo, to.ammo);
    writeGroups(message, from.clips, to.clips);
}

} // namespace krellix::demo
