#pragma once

#include "core/demo/deltaframes.h"
#include "core/demo/evententity.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace krellix::demo {

class DemoMessage;
struct SnapshotStart;

// One snapshot as the recording's player saw it: the server's clock, where they were and every
// entity in view.
struct EventSnapshot
{
    qint32 serverTime = 0;
    PlayerPlace player;
    std::span<const EventEntity> entities; // by entity number; valid until the next read
};

// The snapshots of a recording as the event reader needs them: of each entity, the fields that
// tell an event and where it is, and the recording player's place (DeltaFrames says why not
// all). Holds the frames a delta may change and the
// baselines, nothing else: its memory stays within BackupFrames + 1 times MaxEntities entities
// however long the recording is.
class EventSnapshots
{
public:
    explicit EventSnapshots(const Protocol& protocol);

    // A new game state: every baseline is zeros again, and no frame is held.
    void startOver();
    // Reads the baseline of entity `number` from `message`, the number read.
    void readBaseline(DemoMessage& message, int number);

    // Reads the player state and entities of the snapshot that starts with `start`. Nothing
    // when the snapshot names a frame no longer held (the engine drops it the same way) or the
    // message is broken.
    std::optional<EventSnapshot> read(DemoMessage& message, const SnapshotStart& start);

private:
    struct Frame
    {
        qint32 messageNumber = 0;
        qint64 firstEntity = 0;
        qint32 serverTime = 0;
        PlayerPlace player;
        std::vector<EventEntity> entities;

        // What a frame held goes back to be filled again: its entities' room is kept.
        friend void swap(Frame& a, Frame& b) noexcept
        {
            std::swap(a.serverTime, b.serverTime);
            std::swap(a.player, b.player);
            a.entities.swap(b.entities);
        }
    };

    void readEntities(DemoMessage& message, const Frame* from);

    const Protocol& protocol_;
    EventEntityDecoder decoder_;
    PlayerPlaceFields playerFields_;
    std::array<EventEntity, MaxEntities> baselines_{};
    DeltaFrames<Frame> frames_;
    Frame building_;
};

} // namespace krellix::demo
