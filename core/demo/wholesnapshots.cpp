#include "core/demo/wholesnapshots.h"

#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"
#include "core/demo/entitymerge.h"

#include <algorithm>

namespace krellix::demo {

namespace {

constexpr int EndOfEntities = MaxEntities - 1;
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

void WholeSnapshots::startOver()
{
    baselines_.clear();
    frames_.forget();
}

void WholeSnapshots::readBaseline(DemoMessage& message, int number)
{
    WholeEntity baseline;
    if (readEntity(message, protocol_, number, WholeEntity{}, baseline))
        baselines_.set(baseline);
}

const WholeFrame* WholeSnapshots::read(DemoMessage& message, const SnapshotStart& start)
{
    const DeltaFrames<WholeFrame>::Base base = frames_.base(start);
    WholeFrame& next = building_;
    next.serverTime = start.serverTime;
    next.flags = start.flags;
    next.areaMask.resize(start.areaMask.size());
    std::copy(start.areaMask.begin(), start.areaMask.end(), next.areaMask.begin());
    readPlayer(message, protocol_, base.frame ? base.frame->player : ZeroPlayer, next.player);
    const qint64 firstEntity = frames_.entitiesRead();
    readEntities(message, base.frame, next);
    if (message.broken() || !base.valid)
        return nullptr;
    const WholeFrame& kept = frames_.hold(next, start.messageNumber, firstEntity);
    frames_.releaseOverwritten([](WholeFrame& frame) { frame.entities = {}; });
    return &kept;
}

void WholeSnapshots::readEntities(DemoMessage& message, const WholeFrame* from, WholeFrame& to)
{
    to.entities.clear();
    const auto keep = [&](const WholeEntity& entity) {
        if (to.entities.size() == MaxEntities) {
            message.markBroken(); // more than any server sends: nothing here is a snapshot
            return;
        }
        to.entities.push_back(entity);
        frames_.countEntity();
    };
    // One for every entity read: values packed into a fresh one get room to grow, which every
    // frame that shares them would keep.
    WholeEntity changed;
    mergeEntities(
        message, protocol_, from ? &from->entities : nullptr,
        [this](int number) -> const WholeEntity& { return baselines_[number]; },
        [&](int number, const WholeEntity& base) {
            if (readEntity(message, protocol_, number, base, changed))
                keep(changed);
        },
        keep);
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
