#pragma once

#include "core/demo/demoprotocol.h"
#include "core/demo/recordwalker.h"

#include <array>
#include <utility>

namespace krellix::demo {

// The snapshots a delta may change, as the engine's client holds them: the last BackupFrames,
// each known by its message number and by how many entities the client had read before it.
//
// Two kinds of frame are held so, one for each decoder, named for what it keeps. The event
// reader's (EventSnapshots) keeps the fourteen fields of each entity that tell an event, in a
// plain array, and nothing of the player state; the cutter's (WholeSnapshots) keeps every field
// of every entity and of the player state, packed, because a cut writes them all back. One
// decoder for both would leave the cutter nothing to write or make the event reader, which reads
// every demo of the library, take three times as long (the synthetic hour's match: 110 ms
// decoded whole, 36 ms for the events). Both read the fields through the same pieces
// (deltafields.h, entitymerge.h) and keep to the same rules, these.
template <typename Frame> class DeltaFrames
{
public:
    explicit DeltaFrames(const Protocol& protocol) : parseEntities_(protocol.parseEntities) {}

    struct Base
    {
        bool valid = true;            // false: the snapshot is read past and dropped
        const Frame* frame = nullptr; // the frame it changes; null: it is whole
    };

    // The frame the snapshot that starts with `start` changes, as the engine's client decides:
    // no delta (or one from before the first message) is whole; a delta from a frame no longer
    // held, or from one whose entities the client has since overwritten, is not valid.
    Base base(const SnapshotStart& start) const
    {
        const qint64 from = qint64(start.messageNumber) - start.deltaBack;
        if (start.deltaBack == 0 || from <= 0)
            return {};
        const Frame* frame = held(qint32(from));
        return {frame != nullptr, frame};
    }

    // The frame of message `messageNumber` while the client holds it, else null.
    const Frame* held(qint32 messageNumber) const
    {
        const std::size_t slot = quint32(messageNumber) % BackupFrames;
        const Frame& frame = frames_[slot];
        const bool kept =
            held_[slot] && frame.messageNumber == messageNumber && !overwritten(frame);
        return kept ? &frame : nullptr;
    }

    // Every entity of every snapshot read, as the client counts them.
    qint64 entitiesRead() const { return entitiesRead_; }
    void countEntity() { ++entitiesRead_; }

    // Holds `frame`, the snapshot of message `messageNumber` whose entities came after the first
    // `firstEntity` the client read, in place of the frame it replaces, which `frame` then holds.
    const Frame& hold(Frame& frame, qint32 messageNumber, qint64 firstEntity)
    {
        const std::size_t slot = quint32(messageNumber) % BackupFrames;
        Frame& kept = frames_[slot];
        using std::swap;
        swap(kept, frame);
        kept.messageNumber = messageNumber;
        kept.firstEntity = firstEntity;
        held_[slot] = true;
        return kept;
    }

    // Lets go of the frames no delta may change any more, handing each to `release`: with a few
    // hundred entities a snapshot, that is most of the frames held.
    template <typename Release> void releaseOverwritten(Release release)
    {
        for (std::size_t slot = 0; slot < frames_.size(); ++slot) {
            if (held_[slot] && overwritten(frames_[slot])) {
                held_[slot] = false;
                release(frames_[slot]);
            }
        }
    }

    // A new game state: no frame is held.
    void forget() { held_.fill(false); }

private:
    // Whether the client has since read so many entities that it wrote over the frame's.
    bool overwritten(const Frame& frame) const
    {
        return entitiesRead_ - frame.firstEntity > parseEntities_ - 128;
    }

    std::array<Frame, BackupFrames> frames_;
    std::array<bool, BackupFrames> held_{};
    qint64 entitiesRead_ = 0;
    int parseEntities_;
};

} // namespace krellix::demo
