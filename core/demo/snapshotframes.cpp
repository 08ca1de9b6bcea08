#include "core/demo/snapshotframes.h"

#include "core/demo/demomessage.h"
#include "core/demo/entitymerge.h"

namespace krellix::demo {

namespace {

constexpr int LargestAreaMask = 32; // bytes

} // namespace

SnapshotFrames::SnapshotFrames(const Protocol& protocol) : protocol_(protocol), decoder_(protocol)
{
    building_.reserve(MaxEntities);
}

void SnapshotFrames::forgetFrames()
{
    for (Frame& frame : frames_)
        frame.messageNumber = -1;
}

std::optional<Snapshot> SnapshotFrames::read(DemoMessage& message, qint32 messageNumber)
{
    const qint32 serverTime = message.longValue();
    const int deltaBack = message.byte();
    message.byte(); // flags
    const int areaBytes = message.byte();
    if (areaBytes > LargestAreaMask)
        message.markBroken();
    for (int i = 0; i < areaBytes && !message.broken(); ++i)
        message.byte();

    // As the engine's client decides: no delta (or one from before the first message) is
    // whole; a delta from a frame no longer held, or from one whose entities the client has
    // since overwritten, is read past and dropped, and reading goes on.
    const qint32 fromNumber = messageNumber - deltaBack;
    const Frame* from = nullptr;
    bool valid = deltaBack == 0 || fromNumber <= 0;
    if (!valid) {
        const Frame& frame = frames_[quint32(fromNumber) % BackupFrames];
        valid = frame.messageNumber == fromNumber &&
                entitiesRead_ - frame.firstEntity <= protocol_.parseEntities - 128;
        if (valid)
            from = &frame;
    }
    skipPlayerState(message, protocol_);
    const qint64 firstEntity = entitiesRead_;
    readEntities(message, from ? &from->entities : nullptr);
    if (message.broken() || !valid)
        return std::nullopt;

    Frame& frame = frames_[quint32(messageNumber) % BackupFrames];
    frame.messageNumber = messageNumber;
    frame.serverTime = serverTime;
    frame.firstEntity = firstEntity;
    frame.entities.swap(building_);
    return Snapshot{serverTime, frame.entities};
}

void SnapshotFrames::readEntities(DemoMessage& message, const std::vector<EventEntity>* from)
{
    building_.clear();
    mergeEntities(
        message, from, [this](int number) -> const EventEntity& { return baselines_[number]; },
        [&](int number, const EventEntity& base, EventEntity& entity) {
            return decoder_.read(message, number, base, entity);
        },
        [&](const EventEntity& entity) {
            if (building_.size() == MaxEntities)
                message.markBroken(); // more than any server sends: nothing here is a snapshot
            else
                building_.push_back(entity);
            ++entitiesRead_;
        });
}

} // namespace krellix::demo
