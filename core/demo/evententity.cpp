#include "core/demo/evententity.h"

#include "core/demo/deltafields.h"
#include "core/demo/demomessage.h"

namespace krellix::demo {

namespace {

// Sixteen values behind a 16-bit mask of which of them changed.
void skipMaskedValues(DemoMessage& message, int valueBits)
{
    const quint32 mask = message.bits(16);
    for (int i = 0; i < 16; ++i) {
        if (mask >> i & 1)
            message.bits(valueBits);
    }
}

} // namespace

EventEntityDecoder::EventEntityDecoder(const Protocol& protocol) : protocol_(protocol)
{
    keptAs_.fill(-1);
    for (int field = 0; field < EventEntity::FieldCount; ++field) {
        const quint8 place = protocol.eventFields[field];
        if (place != NoField)
            keptAs_[place] = qint8(field);
    }
}

bool EventEntityDecoder::read(DemoMessage& message, int number, const EventEntity& from,
                              EventEntity& to) const
{
    const int count = readEntityFieldCount(message, protocol_);
    if (count < 0)
        return false;
    to = from;
    to.number = number;
    readChangedFields(message, protocol_.entityWidths, count, DeltaOf::Entity,
                      [this, &to](int field, quint32 value) {
                          if (keptAs_[field] >= 0)
                              to.fields[keptAs_[field]] = value;
                      });
    return true;
}

void skipPlayerState(DemoMessage& message, const Protocol& protocol)
{
    const std::span<const quint8> fields = protocol.playerWidths;
    const int count = message.byte();
    if (count > int(fields.size())) {
        message.markBroken();
        return;
    }
    readChangedFields(message, fields, count, DeltaOf::PlayerState, [](int, quint32) {});

    // stats, persistant, holdable or ammo in shorts; powerups in longs
    if (message.bit()) {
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
