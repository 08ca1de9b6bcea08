#pragma once

#include "core/demo/deltaframes.h"
#include "core/demo/wholestate.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace krellix::demo {

class DemoMessage;
class DemoMessageWriter;

// The entities' baselines, by number; a number without one has an entity of zeros.
class WholeBaselines
{
public:
    WholeBaselines() { slots_.fill(-1); }

    const WholeEntity& operator[](int number) const
    {
        return slots_[number] < 0 ? zero_ : present_[slots_[number]];
    }
    void set(const WholeEntity& baseline);
    void clear();
    // Those given, by rising number.
    std::vector<WholeEntity> present() const;

private:
    std::array<qint16, MaxEntities> slots_;
    std::vector<WholeEntity> present_;
    WholeEntity zero_;
};

// One snapshot with everything it holds, as the recording's client rebuilt it.
struct WholeFrame
{
    qint32 messageNumber = 0; // of the message that held it
    qint32 serverTime = 0;
    int flags = 0;
    QByteArray areaMask;
    WholePlayer player;
    std::vector<WholeEntity> entities; // by rising number
    qint64 firstEntity = 0;            // how many entities the client had read before these

    bool operator==(const WholeFrame& other) const
    {
        return serverTime == other.serverTime && flags == other.flags &&
               areaMask == other.areaMask && player == other.player && entities == other.entities;
    }
};

// The snapshots of a recording with every field of every entity and of the player state, each
// rebuilt from the frame its delta names (DeltaFrames says why the event reader keeps less):
// what a cut needs to write them again, and whatever needs a player's place.
class WholeSnapshots
{
public:
    explicit WholeSnapshots(const Protocol& protocol) : protocol_(protocol), frames_(protocol) {}

    const WholeBaselines& baselines() const { return baselines_; }
    // A new game state: no baseline is given any more, and no frame is held.
    void startOver();
    // Reads the baseline of entity `number` from `message`, the number read.
    void readBaseline(DemoMessage& message, int number);

    // Reads the player state and entities of the snapshot that starts with `start`. Null when
    // the snapshot names a frame no longer held (the engine drops it) or the message is broken;
    // else the frame, valid until BackupFrames more snapshots are read.
    const WholeFrame* read(DemoMessage& message, const SnapshotStart& start);

    // The frame of message `messageNumber` while it is held, else null.
    const WholeFrame* frame(qint32 messageNumber) const { return frames_.held(messageNumber); }

private:
    void readEntities(DemoMessage& message, const WholeFrame* from, WholeFrame& to);

    const Protocol& protocol_;
    WholeBaselines baselines_;
    DeltaFrames<WholeFrame> frames_;
    WholeFrame building_;
};

// Writes `frame` (its op byte included) as a change of `base`, the frame of the message
// `deltaBack` messages before it, or whole, against a zero player state and the baselines,
// when `base` is null.
void writeSnapshot(DemoMessageWriter& message, const Protocol& protocol, const WholeFrame& frame,
                   const WholeFrame* base, int deltaBack, const WholeBaselines& baselines);

} // namespace krellix::demo
