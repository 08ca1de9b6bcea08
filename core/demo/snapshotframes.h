#pragma once

#include "core/demo/evententity.h"
#include "core/demo/servermessage.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace krellix::demo {

class DemoMessage;

// One snapshot as the recording's player saw it: the server's clock and every entity in view.
struct Snapshot
{
    qint32 serverTime = 0;
    std::span<const EventEntity> entities; // by entity number; valid until the next read
};

// The snapshots of a recording, each sent as a change of one of the last demo::BackupFrames:
// entities it does not name carry over from that one, entities new to it start from their
// baselines. Holds those frames and the baselines, nothing else: its memory stays within
// demo::BackupFrames * demo::MaxEntities entity states however long the recording is.
class SnapshotFrames
{
public:
    explicit SnapshotFrames(const demo::Protocol& protocol);

    // The baselines, which a game state fills; a new game state also forgets every frame.
    EntityBaselines& baselines() { return baselines_; }
    void forgetFrames();

    // Reads the snapshot that follows its op byte in `message`, the message with sequence
    // number `messageNumber`. Nothing when the snapshot names a frame no longer held (the
    // engine drops it the same way) or the message is broken.
    std::optional<Snapshot> read(DemoMessage& message, qint32 messageNumber);

private:
    struct Frame
    {
        qint32 messageNumber = -1;
        qint32 serverTime = 0;
        qint64 firstEntity = 0; // how many entities were read before this frame's
        std::vector<EventEntity> entities;
    };

    void readEntities(DemoMessage& message, const std::vector<EventEntity>* from);

    const demo::Protocol& protocol_;
    EventEntityDecoder decoder_;
    EntityBaselines baselines_{};
    std::array<Frame, demo::BackupFrames> frames_;
    std::vector<EventEntity> building_;
    qint64 entitiesRead_ = 0; // every entity of every snapshot so far, as the client counts
};

} // namespace krellix::demo
