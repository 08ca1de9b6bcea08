/*
 * Rebuilds each snapshot from the frame it was sent against. read() asks `frames_` for that base,
 * decodes the player and the entities into `building_`, and hands the result to `frames_` so that
 * later snapshots can start from it. Entities with no old version start from `baselines_`, so the
 * baselines have to be read before the snapshots that use them, and after startOver().
 */
#include "core/demo/eventsnapshots.h"

#include "core/demo/demomessage.h"
#include "core/demo/entitymerge.h"

namespace krellix::demo {

EventSnapshots::EventSnapshots(const Protocol& protocol)
    : protocol_(protocol), decoder_(protocol), playerFields_(protocol), frames_(protocol)
{
    building_.entities.reserve(MaxEntities);
}

void EventSnapshots::startOver()
{
    baselines_.fill({});
    frames_.forget();
}

void EventSnapshots::readBaseline(DemoMessage& message, int number)
{
    // Read into a local first, so that a change that removes the entity leaves the old baseline.
    // `number` must be below MaxEntities, as it indexes the array directly.
    EventEntity baseline;
    if (decoder_.read(message, number, EventEntity{}, baseline))
        baselines_[number] = baseline;
}

std::optional<EventSnapshot> EventSnapshots::read(DemoMessage& message, const SnapshotStart& start)
{
    const DeltaFrames<Frame>::Base base = frames_.base(start);
    readPlayerPlace(message, protocol_, playerFields_,
                    base.frame ? base.frame->player : PlayerPlace{}, building_.player);
    // Taken before the entities are read, because readEntities() moves this count on.
    const qint64 firstEntity = frames_.entitiesRead();
    readEntities(message, base.frame);
    // A snapshot without a valid base is still read through before it is refused, and is never
    // held as a base for others.
    if (message.broken() || !base.valid)
        return std::nullopt;
    building_.serverTime = start.serverTime;
    const Frame& frame = frames_.hold(building_, start.messageNumber, firstEntity);
    return EventSnapshot{frame.serverTime, frame.player, frame.entities};
}

void EventSnapshots::readEntities(DemoMessage& message, const Frame* from)
{
    std::vector<EventEntity>& entities = building_.entities;
    entities.clear();
    // More entities than any server sends: nothing here is a snapshot.
    const auto room = [&entities](DemoMessage& message) {
        // Once the list is full the message is marked broken, which ends the merge and makes
        // read() return nothing.
        if (entities.size() < MaxEntities)
            return true;
        message.markBroken();
        return false;
    };
    mergeEntities(
        message, protocol_, from ? &from->entities : nullptr,
        [this](int number) -> const EventEntity& { return baselines_[number]; },
        [&](int number, const EventEntity& base) {
            // Read where it is kept, so that it is copied once.
            if (!room(message))
                return;
            // `base` lies in an older frame or in the baselines, not in this list, so growing the
            // list leaves it valid. The entry is added blank and taken off again when the entity
            // is removed.
            if (decoder_.read(message, number, base, entities.emplace_back()))
                frames_.countEntity();
            else
                entities.pop_back();
        },
        [&](const EventEntity& entity) {
            if (room(message)) {
                entities.push_back(entity);
                frames_.countEntity();
            }
        });
}

} // namespace krellix::demo
