#include "core/demo/wholesnapshots.h"

#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"
#include "core/demo/entitymerge.h"

#include <algorithm>

namespace krellix::demo {

namespace {

constexpr int EndOfEntities = MaxEntities - 1;
constexpr int LargestAreaMask = 32; // bytes
const WholePlayer ZeroPlayer{};

} // namespace

void WholeBaselines::set(const WholeEntity& baseline)
{
    qint16& slot = slots_[baseline.number];
    if (slot < 0) {
        slot = qint16(present_.size());
        present_.push_back(baseline);
    } else {
        present_[slot] = baseline;
    }
}

void WholeBaselines::clear()
{
    slots_.fill(-1);
    present_.clear();
}

std::vector<WholeEntity> WholeBaselines::present() const
{
    std::vector<WholeEntity> sorted = present_;
    std::sort(sorted.begin(), sorted.end(),
              [](const WholeEntity& a, const WholeEntity& b) { return a.number < b.number; });
    return sorted;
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
    // A frame whose entities the client has since overwritten is no base for a delta any more:
    // with a few hundred entities a snapshot, that is most of the frames held.
    for (WholeFrame& held : frames_) {
        if (held.messageNumber >= 0 &&
            entitiesRead_ - held.firstEntity > protocol_.parseEntities - 128) {
            held.messageNumber = -1;
            held.entities = {};
        }
    }
    return &kept;
}

void WholeSnapshots::readEntities(DemoMessage& message, const WholeFrame* from, WholeFrame& to)
{
    to.entities.clear();
    mergeEntities(
        message, from ? &from->entities : nullptr,
        [this](int number) -> const WholeEntity& { return baselines_[number]; },
        [&](int number, const WholeEntity& base, WholeEntity& entity) {
            return readEntity(message, protocol_, number, base, entity);
        },
        [&](const WholeEntity& entity) {
            if (to.entities.size() == MaxEntities)
                message.markBroken();
            else
                to.entities.push_back(entity);
            ++entitiesRead_;
        });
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
