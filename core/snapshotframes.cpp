#include "core/snapshotframes.h"

#include "core/demomessage.h"

namespace krellix {

using namespace demo;

namespace {

constexpr int EndOfEntities = MaxEntities - 1;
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

    // A change of nothing, or of a frame still held; else it is read past and dropped.
    const Frame* from = nullptr;
    bool valid = deltaBack == 0;
    if (deltaBack > 0) {
        const qint32 fromNumber = messageNumber - deltaBack;
        const Frame& frame = frames_[quint32(fromNumber) % BackupFrames];
        valid = frame.messageNumber == fromNumber && fromNumber >= 0;
        if (valid)
            from = &frame;
    }
    skipPlayerState(message, protocol_);
    readEntities(message, from ? &from->entities : nullptr);
    if (message.broken() || !valid)
        return std::nullopt;

    Frame& frame = frames_[quint32(messageNumber) % BackupFrames];
    frame.messageNumber = messageNumber;
    frame.serverTime = serverTime;
    frame.entities.swap(building_);
    return Snapshot{serverTime, frame.entities};
}

void SnapshotFrames::readEntities(DemoMessage& message, const std::vector<EntityState>* from)
{
    building_.clear();
    const qsizetype fromCount = from ? from->size() : 0;
    qsizetype next = 0; // the next entity of `from` not yet carried over or changed
    const auto oldNumber = [&] { return next < fromCount ? (*from)[next].number : MaxEntities; };

    EntityState entity;
    for (int last = -1;;) {
        const int number = int(message.bits(EntityNumberBits));
        if (message.broken() || number == EndOfEntities)
            break;
        // The engine sends them in rising order; anything else is damage, and would let one
        // message pile up entities without end.
        if (number <= last) {
            message.markBroken();
            break;
        }
        last = number;
        while (oldNumber() < number)
            building_.push_back((*from)[next++]);
        if (oldNumber() == number) {
            if (decoder_.read(message, number, (*from)[next++], entity))
                building_.push_back(entity);
        } else if (decoder_.read(message, number, baselines_[number], entity)) {
            building_.push_back(entity);
        }
    }
    while (next < fromCount)
        building_.push_back((*from)[next++]);
}

} // namespace krellix
