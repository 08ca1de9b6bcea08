/*
 * Turns each snapshot into one TrackSample and a run of TrackPlace entries appended to the shared
 * places array. The recording player comes from the player state, other visible players from their
 * entities, and the rest from the last team map data, which command() keeps between snapshots. A
 * game state has to come before the first snapshot, since it sets the recording client; finish()
 * belongs after the last one.
 */
#include "core/demo/tracks.h"

#include "core/demo/eventsnapshots.h"
#include "core/demo/matchstate.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace krellix::demo {

namespace {

constexpr quint32 PlayerType = 1; // ET_PLAYER in every game of the family
constexpr quint32 DeadFlag = 1;   // EF_DEAD
// The server sends its team map data every two seconds: one older than this is stale.
constexpr qint32 TeamMapLife = 4000;

qint16 unitsOf(float units)
{
    if (!std::isfinite(units))
        return 0;
    // Clamped before the cast, so a place beyond the range sticks at the edge instead of wrapping
    // to the far side: 40000 becomes 32767.
    return qint16(std::lround(std::clamp(units, -32768.0f, 32767.0f)));
}

quint16 yawOf(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // The mask wraps whole turns and negative angles: -90 degrees gives -16384, stored as 49152,
    // and 360 gives 0.
    return quint16(qint64(std::lround(double(degrees) * 65536.0 / 360.0)) & 0xffff);
}

TrackPlace placeOf(int client, const std::array<quint32, 3>& origin, quint32 yaw, int team,
                   bool alive)
{
    return {.x = unitsOf(std::bit_cast<float>(origin[0])),
            .y = unitsOf(std::bit_cast<float>(origin[1])),
            .z = unitsOf(std::bit_cast<float>(origin[2])),
            .yaw = yawOf(std::bit_cast<float>(yaw)),
            .client = quint8(client),
            .state = quint8((team & TrackPlace::TeamMask) | (alive ? TrackPlace::AliveBit : 0))};
}

} // namespace

void TrackRecorder::gameState(int recordingClient)
{
    recorder_ = recordingClient;
    teamMap_.clear();
}

void TrackRecorder::command(const QList<QByteArray>& words, qint32 lastServerTime)
{
    // Words that are no readable team map leave the previous one and its time as they were.
    if (std::optional<QList<TeamMapPlayer>> players = teamMapPlayers(words)) {
        teamMap_ = std::move(*players);
        teamMapTime_ = lastServerTime;
    }
}

void TrackRecorder::take(const EventSnapshot& snapshot, const MatchState& match)
{
    std::vector<TrackPlace>& places = tracks_.places;
    TrackSample sample;
    sample.serverTime = snapshot.serverTime;
    // An index, not a pointer: the array may move as it grows.
    sample.first = quint32(places.size());

    std::array<bool, MaxClients> inView{};
    // Marked at once so that team map data cannot add the recording player again; recorder_ must
    // be a valid client number by now, not its initial -1.
    inView[recorder_] = true;
    places.push_back(placeOf(recorder_, snapshot.player.origin, snapshot.player.yaw,
                             match.team(recorder_), snapshot.player.health > 0));
    for (const EventEntity& entity : snapshot.entities) {
        if (entity.number >= MaxClients)
            break; // by rising number: no player after these
        if (entity[EventEntity::Type] != PlayerType || entity.number == recorder_)
            continue;
        inView[entity.number] = true;
        places.push_back(placeOf(entity.number,
                                 {entity[EventEntity::PositionX], entity[EventEntity::PositionY],
                                  entity[EventEntity::PositionZ]},
                                 entity[EventEntity::Yaw], match.team(entity.number),
                                 (entity[EventEntity::Flags] & DeadFlag) == 0));
    }
    // Data taken at 10000 still serves at 14000 and is dropped at 14001.
    if (snapshot.serverTime - teamMapTime_ > TeamMapLife)
        teamMap_.clear();
    for (const TeamMapPlayer& mate : teamMap_) {
        // An exact place wins over the coarse one, and a client listed twice is taken once.
        if (inView[mate.client])
            continue;
        inView[mate.client] = true;
        TrackPlace place{.x = qint16(mate.x),
                         .y = qint16(mate.y),
                         .z = qint16(mate.z),
                         .yaw = yawOf(float(mate.yaw)),
                         .client = quint8(mate.client),
                         .state = quint8((mate.team & TrackPlace::TeamMask) |
                                         (mate.alive ? TrackPlace::AliveBit : 0) |
                                         TrackPlace::CoarseBit)};
        places.push_back(place);
    }
    // By client number, as the JSON and the overview take them.
    std::sort(places.begin() + sample.first, places.end(),
              [](const TrackPlace& a, const TrackPlace& b) { return a.client < b.client; });
    sample.count = quint16(places.size() - sample.first);
    tracks_.samples.push_back(sample);
}

void TrackRecorder::finish()
{
    tracks_.samples.shrink_to_fit();
    tracks_.places.shrink_to_fit();
}

} // namespace krellix::demo
