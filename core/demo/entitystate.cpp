/*
 * Decodes entity changes field by field and keeps only the values in EntityState; player states
 * are read past. The constructor turns the protocol's field places into a lookup by table field,
 * which read() asks for each integer it decodes. Whatever is not kept must still be taken off the
 * message at its exact width, since nothing but the bits before it tells where the next value
 * starts.
 */
#include "core/demo/entitystate.h"

#include "core/demo/demomessage.h"

#include <utility>

namespace krellix::demo {

namespace {

// A float field's new value: zero, a small whole number or all 32 bits. Only entity fields
// have the leading zero bit.
void skipFloat(DemoMessage& message, bool zeroBit)
{
    // A clear bit here means the value is zero, and nothing more follows it.
    if (zeroBit && !message.bit())
        return;
    if (message.bit())
        message.bits(32);
    else
        message.bits(FloatAsIntegerBits);
}

// Sixteen values behind a 16-bit mask of which of them changed.
void skipMaskedValues(DemoMessage& message, int valueBits)
{
    // Bit i of the mask stands for value i, the lowest first: a mask of 0x0005 is followed by two
    // values, those of 0 and 2.
    const quint32 mask = message.bits(16);
    for (int i = 0; i < 16; ++i) {
        if (mask >> i & 1)
            message.bits(valueBits);
    }
}

} // namespace

EntityDecoder::EntityDecoder(const Protocol& protocol) : protocol_(protocol)
{
    // -1 marks a table field that is read but not kept; the places set below overwrite it.
    keptAs_.fill(-1);
    const EventFieldPlaces& places = protocol.eventFields;
    keptAs_[places.type] = EntityState::Type;
    keptAs_[places.flags] = EntityState::Flags;
    keptAs_[places.time] = EntityState::Time;
    keptAs_[places.time2] = EntityState::Time2;
    keptAs_[places.otherEntity] = EntityState::OtherEntity;
    keptAs_[places.otherEntity2] = EntityState::OtherEntity2;
    keptAs_[places.eventParm] = EntityState::EventParm;
    keptAs_[places.weapon] = EntityState::Weapon;
    keptAs_[places.loopSound] = EntityState::LoopSound;
    const std::pair<quint8, EntityState::Field> ownFields[] = {
        {places.density, EntityState::Density},
        {places.team, EntityState::Team},
        {places.effect1, EntityState::Effect1},
        {places.effect2, EntityState::Effect2},
        {places.effect3, EntityState::Effect3}};
    for (const auto& [place, field] : ownFields) {
        // NoField is 255, past the end of the 128 entries, so a field the protocol lacks must not
        // be used as an index.
        if (place != NoField)
            keptAs_[place] = qint8(field);
    }
}

bool EntityDecoder::read(DemoMessage& message, int number, const EntityState& from,
                         EntityState& to) const
{
    if (message.bit()) // removed
        return false;
    // Starting from a copy means that fields not sent keep their old values.
    to = from;
    to.number = number;
    if (!message.bit()) // the same as before
        return true;
    const std::span<const quint8> fields = protocol_.entityFields;
    int count = message.byte();
    // Either the count is cut to the table's length or the message is given up, as the protocol
    // says; both keep the loop inside the table.
    if (count > int(fields.size())) {
        if (!protocol_.clampsFieldCount) {
            message.markBroken();
            return false;
        }
        count = int(fields.size());
    }
    for (int field = 0; field < count && !message.broken(); ++field) {
        if (!message.bit()) // unchanged
            continue;
        const int width = fields[field];
        // Width 0 marks a float, and floats are never stored here.
        if (width == 0) {
            skipFloat(message, true);
            continue;
        }
        // An integer that changed has a further bit saying whether it is other than zero, so a
        // change to 0 takes no value bits.
        const quint32 value = message.bit() ? message.bits(width) : 0;
        if (keptAs_[field] >= 0)
            to.fields[keptAs_[field]] = value;
    }
    return true;
}

void skipPlayerState(DemoMessage& message, const Protocol& protocol)
{
    const std::span<const quint8> fields = protocol.playerFields;
    const int count = message.byte();
    if (count > int(fields.size())) {
        message.markBroken();
        return;
    }
    for (int field = 0; field < count && !message.broken(); ++field) {
        if (!message.bit())
            continue;
        // Unlike an entity's fields, those of a player state have no zero bit, for floats or for
        // integers.
        if (fields[field] == 0)
            skipFloat(message, false);
        else
            message.bits(fields[field]);
    }

    // stats, persistant, holdable or ammo in shorts; powerups in longs
    if (message.bit()) {
        // The arrays come in a fixed order, each behind its own bit; only the last, the powerups,
        // has 32-bit values.
        for (int array = 0; array < 4; ++array) {
            if (message.bit())
                skipMaskedValues(message, array == 3 ? 32 : 16);
        }
    }
    if (protocol.playerArrays != PlayerArrays::Territory)
        return;
    // ammo behind a bit of its own, then the clips, each in four groups of sixteen weapons
    if (message.bit()) {
        for (int group = 0; group < 4; ++group) {
            if (message.bit())
                skipMaskedValues(message, 16);
        }
    }
    for (int group = 0; group < 4; ++group) {
        if (message.bit())
            skipMaskedValues(message, 16);
    }
}

} // namespace krellix::demo
