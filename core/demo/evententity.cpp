/*
 * Decodes the deltas of entities and of the recording player's state, keeping only a few fields of
 * each. Both readers first copy the old state, then let readChangedFields() hand over the fields
 * that changed, and store those they have a place for. Skipping a player state runs the same
 * reader with no places to match, so that skipping and reading take the same bits from the
 * message.
 */
#include "core/demo/evententity.h"

#include "core/demo/deltafields.h"
#include "core/demo/demomessage.h"
#include "core/demo/fieldtables.h"

#include <optional>

namespace krellix::demo {

namespace {

// Sixteen values behind a 16-bit mask of which of them changed; the first's value, when it
// changed.
std::optional<quint32> skipMaskedValues(DemoMessage& message, int valueBits)
{
    // All the values the mask names are read, though only value 0 is returned; an empty result
    // means it did not change, which is not the same as a change to 0.
    const quint32 mask = message.bits(16);
    std::optional<quint32> first;
    for (int i = 0; i < 16; ++i) {
        if (mask >> i & 1) {
            const quint32 value = message.bits(valueBits);
            if (i == 0)
                first = value;
        }
    }
    return first;
}

} // namespace

EventEntityDecoder::EventEntityDecoder(const Protocol& protocol) : protocol_(protocol)
{
    keptAs_.fill(-1);
    for (int field = 0; field < EventEntity::FieldCount; ++field) {
        const quint8 place = protocol.eventFields[field];
        // NoField would index past the array, so a field this protocol lacks gets no entry.
        if (place != NoField)
            keptAs_[place] = qint8(field);
    }
}

bool EventEntityDecoder::read(DemoMessage& message, int number, const EventEntity& from,
                              EventEntity& to) const
{
    // A negative count ends the reading before `to` is touched.
    const int count = readEntityFieldCount(message, protocol_);
    if (count < 0)
        return false;
    to = from;
    to.number = number;
    readChangedFields(message, protocol_.entityWidths, count, DeltaOf::Entity,
                      [this, &to](int field, quint32 value) {
                          // Table fields without a kept field are decoded all the same, and their
                          // values dropped.
                          if (keptAs_[field] >= 0)
                              to.fields[keptAs_[field]] = value;
                      });
    return true;
}

PlayerPlaceFields::PlayerPlaceFields(const Protocol& protocol)
{
    static constexpr std::array<std::string_view, 3> OriginNames = {"origin[0]", "origin[1]",
                                                                    "origin[2]"};
    // findField() gives NoField for a name the table lacks, and no field number ever matches that.
    for (int axis = 0; axis < 3; ++axis)
        origin[axis] = findField(protocol.playerFields, OriginNames[axis]);
    yaw = findField(protocol.playerFields, "viewangles[1]");
}

void readPlayerPlace(DemoMessage& message, const Protocol& protocol,
                     const PlayerPlaceFields& places, const PlayerPlace& from, PlayerPlace& to)
{
    to = from;
    const std::span<const quint8> fields = protocol.playerWidths;
    const int count = message.byte();
    // A count past the table is never cut down here: it breaks the message, and `to` stays a copy
    // of `from`.
    if (count > int(fields.size())) {
        message.markBroken();
        return;
    }
    readChangedFields(message, fields, count, DeltaOf::PlayerState,
                      [&places, &to](int field, quint32 value) {
                          // The values are stored as raw bits; whoever uses them has to turn them
                          // back into floats.
                          for (int axis = 0; axis < 3; ++axis) {
                              if (field == places.origin[axis])
                                  to.origin[axis] = value;
                          }
                          if (field == places.yaw)
                              to.yaw = value;
                      });

    // stats (the health first), persistant, holdable or ammo in shorts; powerups in longs
    if (message.bit()) {
        for (int array = 0; array < 4; ++array) {
            if (!message.bit())
                continue;
            const std::optional<quint32> first = skipMaskedValues(message, array == 3 ? 32 : 16);
            // Only array 0 holds the health, and without a change the old one stays. The low 16
            // bits are taken as signed: 0xfff6 becomes -10.
            if (array == 0 && first)
                to.health = qint16(*first & 0xffff);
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

void skipPlayerState(DemoMessage& message, const Protocol& protocol)
{
    // The constructor finds the real places, so they are overwritten with NoField, which lies
    // above every field number; `ignored` then takes no origin or yaw.
    PlayerPlaceFields nowhere(protocol);
    nowhere.origin.fill(NoField);
    nowhere.yaw = NoField;
    PlayerPlace ignored;
    readPlayerPlace(message, protocol, nowhere, PlayerPlace{}, ignored);
}

} // namespace krellix::demo
