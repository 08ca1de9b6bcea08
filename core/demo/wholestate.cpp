/*
 * Reads and writes the delta-coded entities and player state of a demo's snapshots. Both
 * directions work on dense arrays: the packed values of the earlier state are unpacked, the
 * changed ones are replaced or picked out, and a reader packs the result again. The writers put
 * out their bits in the order the readers take them, so a change to one side has to be made to the
 * other. The protocol gives the field widths and tells whether the player has the extra weapon
 * arrays.
 */
#include "core/demo/wholestate.h"

#include "core/demo/deltafields.h"
#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"

namespace krellix::demo {

namespace {

// Sixteen values behind a 16-bit mask of those that changed.
void readMasked(DemoMessage& message, std::span<quint32> values, int valueBits)
{
    // Bit i stands for values[i]; a value whose bit is clear stays as it was unpacked from the
    // earlier state. A mask of 5 is followed by values 0 and 2 only.
    const quint32 mask = message.bits(16);
    for (int i = 0; i < PlayerArrayLength; ++i) {
        if (mask >> i & 1)
            values[i] = message.bits(valueBits);
    }
}

// Bit i is set when from[i] and to[i] differ, so both spans need sixteen values. Callers test for
// zero first and then write no mask at all.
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
    // The size has to be a multiple of sixteen, or the last subspan would reach past the end; 64
    // weapons make four groups.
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

// `to` must be at least as long as `from`, since std::equal is given no end for it.
bool anyChanged(std::span<const quint32> from, std::span<const quint32> to)
{
    return !std::equal(from.begin(), from.end(), to.begin());
}

// The number of fields up to the last one that changed.
int changedCount(std::span<const quint8> fields, const quint32* from, const quint32* to)
{
    // Searched from the back: when only fields 2 and 5 differ the count is 6, and the reader keeps
    // the earlier values of all fields from 6 on.
    for (int count = int(fields.size()); count > 0; --count) {
        if (from[count - 1] != to[count - 1])
            return count;
    }
    return 0;
}

// One of the four arrays after the player state's fields.
template <typename T> std::span<T> arrayOf(std::span<T> values, int array)
{
    return values.subspan(WholePlayer::FirstArray + array * PlayerArrayLength, PlayerArrayLength);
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
    const int count = readEntityFieldCount(message, protocol);
    if (count < 0)
        return false;
    // Taken from the argument because `from` may be the zero entity of a missing baseline, whose
    // own number is -1.
    to.number = number;
    // Nothing changed, so the packed fields are copied without being unpacked.
    if (count == 0) {
        to.fields = from.fields;
        return true;
    }
    WholeEntity::Fields::Dense values;
    from.fields.unpack(values);
    readChangedFields(message, protocol.entityWidths, count, DeltaOf::Entity,
                      [&values](int field, quint32 value) { values[field] = value; });
    to.fields.pack(values);
    return true;
}

void writeEntity(DemoMessageWriter& message, const Protocol& protocol, const WholeEntity& from,
                 const WholeEntity& to, bool force)
{
    const std::span<const quint8> fields = protocol.entityWidths;
    WholeEntity::Fields::Dense was;
    WholeEntity::Fields::Dense is;
    from.fields.unpack(was);
    to.fields.unpack(is);
    const int count = changedCount(fields, was.data(), is.data());
    // Without `force` not even the number goes out. With it, an unchanged entity is its number and
    // two clear bits.
    if (count == 0 && !force)
        return;
    message.bits(quint32(to.number), EntityNumberBits);
    message.bit(false); // not removed
    message.bit(count != 0);
    if (count == 0)
        return;
    message.byte(count);
    writeChangedFields(message, fields, was.data(), is.data(), count, DeltaOf::Entity);
}

void writeRemoval(DemoMessageWriter& message, int number)
{
    message.bits(quint32(number), EntityNumberBits);
    // Stands in the place where writeEntity puts its clear "not removed" bit.
    message.bit(true);
}

void readPlayer(DemoMessage& message, const Protocol& protocol, const WholePlayer& from,
                WholePlayer& to)
{
    WholePlayer::Values::Dense values;
    from.values.unpack(values);
    const std::span<quint32> all = values;
    const std::span<const quint8> fields = protocol.playerWidths;
    const int count = message.byte();
    // A byte can hold up to 255, more than the table may have fields, so the count is checked
    // before it is used to index the values. `to` is not touched in that case.
    if (count > int(fields.size())) {
        message.markBroken();
        return;
    }
    readChangedFields(message, fields, count, DeltaOf::PlayerState,
                      [&values](int field, quint32 value) { values[field] = value; });
    // One bit covers the four arrays together, and only when it is set does each array have a bit
    // of its own.
    if (message.bit()) {
        for (int array = 0; array < 4; ++array) {
            if (message.bit())
                readMasked(message, arrayOf(all, array), arrayBits(array));
        }
    }
    if (protocol.playerArrays == PlayerArrays::Territory) {
        // The ammo has a bit in front of its group bits and the clips have none: unchanged ammo
        // takes one bit, unchanged clips take four.
        if (message.bit())
            readGroups(message, all.subspan(WholePlayer::Ammo, TerritoryWeapons));
        readGroups(message, all.subspan(WholePlayer::Clips, TerritoryWeapons));
    }
    to.values.pack(values);
}

void writePlayer(DemoMessageWriter& message, const Protocol& protocol, const WholePlayer& from,
                 const WholePlayer& to)
{
    WholePlayer::Values::Dense was;
    WholePlayer::Values::Dense is;
    from.values.unpack(was);
    to.values.unpack(is);
    const std::span<const quint32> old = was;
    const std::span<const quint32> now = is;
    const std::span<const quint8> fields = protocol.playerWidths;
    const int count = changedCount(fields, was.data(), is.data());
    message.byte(count);
    writeChangedFields(message, fields, was.data(), is.data(), count, DeltaOf::PlayerState);

    // All four masks are needed before the first bit is written, because the bit telling whether
    // any array changed comes ahead of them.
    std::array<quint32, 4> masks{};
    for (int array = 0; array < 4; ++array)
        masks[array] = changedMask(arrayOf(old, array), arrayOf(now, array));
    const bool anyArray = masks != std::array<quint32, 4>{};
    message.bit(anyArray);
    if (anyArray) {
        for (int array = 0; array < 4; ++array) {
            message.bit(masks[array] != 0);
            if (masks[array] != 0)
                writeMasked(message, masks[array], arrayOf(now, array), arrayBits(array));
        }
    }
    // readPlayer reads nothing more for these protocols, so a further bit here would be taken for
    // the start of what follows.
    if (protocol.playerArrays != PlayerArrays::Territory)
        return;
    const auto ammo = [](std::span<const quint32> values) {
        return values.subspan(WholePlayer::Ammo, TerritoryWeapons);
    };
    const auto clips = [](std::span<const quint32> values) {
        return values.subspan(WholePlayer::Clips, TerritoryWeapons);
    };
    const bool ammoChanged = anyChanged(ammo(old), ammo(now));
    message.bit(ammoChanged);
    if (ammoChanged)
        writeGroups(message, ammo(old), ammo(now));
    writeGroups(message, clips(old), clips(now));
}

} // namespace krellix::demo
