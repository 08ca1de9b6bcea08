#include "core/demo/snapshotframes.h"

#include "core/demo/demomessage.h"

namespace krellix::demo {

namespace {

constexpr int EndOfEntities = MaxEntities - 1;
constexpr int LargestAreaMask = 32; // bytes
constexpr int NoOldEntity = 99999;  // past every entity number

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

// Merges as the engine's client does: entities of the old frame numbered below the next one
// sent carry over, the one of the same number is changed, any other starts from its baseline.
// The engine takes numbers in any order, so this does too; only the count is bounded.
void SnapshotFrames::readEntities(DemoMessage& message, const std::vector<EntityState>* from)
{
    building_.clear();
    const qsizetype fromCount = from ? from->size() : 0;
    qsizetype next = 0; // the next entity of `from` not yet carried over or changed
    const auto oldNumber = [&] { return next < fromCount ? (*from)[next].number : NoOldEntity; };
    const auto keep = [&](const EntityState& entity) {
        if (building_.size() == MaxEntities)
            message.markBroken(); // more than any server sends: nothing here is a snapshot
        else
            building_.push_back(entity);
        ++entitiesRead_;
    };

    EntityState entity;
    for (;;) {
        const int number = int(message.bits(EntityNumberBits));
        if (message.broken() || number == EndOfEntities)
            break;
        while (oldNumber() < number)
            keep((*from)[next++]);
        const bool changesOld = oldNumber() == number;
        const EntityState& base = changesOld ? (*from)[next++] : baselines_[number];
        if (decoder_.read(message, number, base, entity))
            keep(entity);
        if (message.broken())
            return;
    }
    while (next < fromCount)
        keep((*from)[next++]);
}

} // namespace krellix::demo
