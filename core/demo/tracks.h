#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include "core/demo/teammapdata.h"

#include <span>
#include <vector>

namespace krellix::demo {

// Where one player stood in a snapshot, packed: whole units (every map of these games lies
// within ±32768), the yaw as the engine sends an angle in 16 bits. Ten bytes, so that an
// hour's match of twenty players stays a few megabytes.
struct TrackPlace
{
    static constexpr quint8 AliveBit = 0x08;
    static constexpr quint8 CoarseBit = 0x10; // known only from the team's map data
    static constexpr quint8 TeamMask = 0x07;

    qint16 x = 0;
    qint16 y = 0;
    qint16 z = 0;
    quint16 yaw = 0; // 65536 a turn
    quint8 client = 0;
    quint8 state = 0; // team, AliveBit, CoarseBit

    int team() const { return state & TeamMask; }
    bool alive() const { return state & AliveBit; }
    bool coarse() const { return state & CoarseBit; }
    double yawDegrees() const { return yaw * (360.0 / 65536.0); }

    bool operator==(const TrackPlace&) const = default;
};

// Every player in view of one snapshot and the recording player, by client number.
struct TrackSample
{
    qint32 serverTime = 0;
    quint32 first = 0; // index of its first place in Tracks::places
    quint16 count = 0;
};

// The tracks of a recording: every snapshot's places, held in one array.
struct Tracks
{
    std::vector<TrackSample> samples;
    std::vector<TrackPlace> places;

    std::span<const TrackPlace> placesOf(const TrackSample& sample) const
    {
        return {places.data() + sample.first, sample.count};
    }
    // The memory the tracks take.
    qint64 bytes() const
    {
        return qint64(samples.capacity() * sizeof(TrackSample) +
                      places.capacity() * sizeof(TrackPlace));
    }
};

struct EventSnapshot;
class MatchState;

// Takes each snapshot the event reader reads into tracks: the players in view from their
// entities, the recording player from the player state, and the team mates out of view from
// the last team map data, marked coarse.
class TrackRecorder
{
public:
    explicit TrackRecorder(Tracks& tracks) : tracks_(tracks) {}

    // A game state, with the client that recorded: the team map data is forgotten.
    void gameState(int recordingClient);
    // A server command's words: an `entnfo` is kept until the next.
    void command(const QList<QByteArray>& words, qint32 lastServerTime);
    void take(const EventSnapshot& snapshot, const MatchState& match);
    // Gives back the room the growing arrays took beyond what they hold.
    void finish();

private:
    Tracks& tracks_;
    int recorder_ = -1;
    QList<TeamMapPlayer> teamMap_;
    qint32 teamMapTime_ = 0;
};

} // namespace krellix::demo
