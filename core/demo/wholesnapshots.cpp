#include "core/demo/wholesnapshots.h"

#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"

#include <algorithm>

namespace krellix::demo {

namespace {

constexpr int EndOfEntities = MaxEntities - 1;
constexpr int LargestAreaMask = 32; // bytes
const WholePlayer ZeroPlayer{};

} // namespace

WholeSnapshots::WholeSnapshots(const Protocol& protocol)
    : protocol_(protocol), baselines_(MaxEntities)
{
}

void WholeSnapshots::forgetFrames()
{
    for (WholeFrame& frame : frames_)
        frame.messageNumber = -1;
}

const WholeFrame* WholeSnapshots::frame(qint32 messageNumber) const
{
    const WholeFrame& held = frames_[quint32(messageNumber) % BackupFrames];
    return held.messageNumber == messageNumber && messageNumber >= 0 ? &held : nullptr;
}

// As SnapshotFrames decides, which follows the engine's client: no delta (or one from before
// the first message) is whole; a delta from a frame no longer held, or whose entities the client
// has since overwritten, is read past and dropped.
const WholeFrame* WholeSnapshots::read(DemoMessage& message, qint32 messageNumber)
{
    WholeFrame& next = building_;
    next.serverTime = message.longValue();
    const int deltaBack = message.byte();
    next.flags = message.byte();
    const int areaBytes = message.byte();
    if (areaBytes > LargestAreaMask)
        message.markBroken();
    next.areaMask.resize(message.broken() ? 0 : areaBytes);
    for (char& c : next.areaMask)
        c = char(message.byte());

    const qint32 fromNumber = messageNumber - deltaBack;
    const WholeFrame* from = nullptr;
    bool valid = deltaBack == 0 || fromNumber <= 0;
    if (!valid) {
        const WholeFrame* held = frame(fromNumber);
        valid = held && entitiesRead_ - held->firstEntity <= protocol_.parseEntities - 128;
        if (valid)
            from = held;
    }
    readPlayer(message, protocol_, from ? from->player : ZeroPlayer, next.player);
    next.firstEntity = entitiesRead_;
    readEntities(message, from, next);
    if (message.broken() || !valid)
        return nullptr;

    next.messageNumber = messageNumber;
    WholeFrame& kept = frames_[quint32(messageNumber) % BackupFrames];
    std::swap(kept, next);
    return &kept;
}

void WholeSnapshots::readEntities(DemoMessage& message, const WholeFrame* from, WholeFrame& to)
{
    to.entities.clear();
    const std::size_t fromCount = from ? from->entities.size() : 0;
    std::size_t next = 0;
    const auto oldNumber = [&] {
        return next < fromCount ? from->entities[next].number : MaxEntities;
    };
    const auto keep = [&](const WholeEntity& entity) {
        if (to.entities.size() == MaxEntities)
            message.markBroken();
        else
            to.entities.push_back(entity);
        ++entitiesRead_;
    };

    WholeEntity entity;
    for (;;) {
        const int number = int(message.bits(EntityNumberBits));
        if (message.broken() || number == EndOfEntities)
            break;
        while (oldNumber() < number)
            keep(from->entities[next++]);
        const bool changesOld = oldNumber() == number;
        const WholeEntity& base = changesOld ? from->entities[next++] : baselines_[number];
        if (readEntity(message, protocol_, number, base, entity))
            keep(entity);
        if (message.broken())
            return;
    }
    while (next < fromCount)
        keep(from->entities[next++]);
    // The server sends entities by rising number; a recording that did not is put in order,
    // which is how a later change of it is merged.
    const auto byNumber = [](const WholeEntity& a, const WholeEntity& b) {
        return a.number < b.number;
    };
    if (!std::is_sorted(to.entities.begin(), to.entities.end(), byNumber))
        std::stable_sort(to.entities.begin(), to.entities.end(), byNumber);
}

// As the server emits them: an entity in both frames as its change, one new to this frame as
// a change of its baseline, one gone as its removal, then the end of the entities.
void writeSnapshot(DemoMessageWriter& message, const Protocol& protocol, const WholeFrame& frame,
                   const WholeFrame* base, int deltaBack, const WholeBaselines& baselines)
{
    message.byte(OpSnapshot);
    message.longValue(frame.serverTime);
    message.byte(base ? deltaBack : 0);
    message.byte(frame.flags);
    message.byte(int(frame.areaMask.size()));
    for (char c : frame.areaMask)
        message.byte(uchar(c));
    writePlayer(message, protocol, base ? base->player : ZeroPlayer, frame.player);

    static const std::vector<WholeEntity> none;
    const std::vector<WholeEntity>& old = base ? base->entities : none;
    std::size_t o = 0;
    std::size_t n = 0;
    while (o < old.size() || n < frame.entities.size()) {
        const int oldNumber = o < old.size() ? old[o].number : MaxEntities;
        const int newNumber = n < frame.entities.size() ? frame.entities[n].number : MaxEntities;
        if (oldNumber == newNumber) {
            writeEntity(message, protocol, old[o++], frame.entities[n++], false);
        } else if (newNumber < oldNumber) {
            const WholeEntity& entity = frame.entities[n++];
            writeEntity(message, protocol, baselines[entity.number], entity, true);
        } else {
            writeRemoval(message, old[o++].number);
        }
    }
    message.bits(EndOfEntities, EntityNumberBits);
}

} // namespace krellix::demo
