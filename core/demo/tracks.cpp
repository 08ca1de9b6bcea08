#include "core/demo/tracks.h"

#include "core/demo/fieldtables.h"
#include "core/demo/gamestate.h"
#include "core/demo/matchstate.h"
#include "core/demo/recordwalker.h"
#include "core/demo/servercommand.h"
#include "core/demo/wholesnapshots.h"

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>

namespace krellix::demo {

namespace {

constexpr quint32 PlayerType = 1; // ET_PLAYER in every game of the family
constexpr quint32 DeadFlag = 1;   // EF_DEAD
constexpr int HealthStat = 0;     // STAT_HEALTH: the recording player is dead at 0 and below

qint16 unitsOf(quint32 bits)
{
    const float units = std::bit_cast<float>(bits);
    if (!std::isfinite(units))
        return 0;
    return qint16(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, units))));
}

quint16 yawOf(quint32 bits)
{
    const float degrees = std::bit_cast<float>(bits);
    if (!std::isfinite(degrees))
        return 0;
    return quint16(qint64(std::lround(double(degrees) * 65536.0 / 360.0)) & 0xffff);
}

// The fields a place takes, found by their engine names in the protocol's tables.
struct PlaceFields
{
    explicit PlaceFields(const Protocol& protocol)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const std::string index = "[" + std::to_string(axis) + "]";
            origin[axis] = findField(protocol.playerFields, "origin" + index);
            base[axis] = findField(protocol.entityFields, "pos.trBase" + index);
        }
        viewYaw = findField(protocol.playerFields, "viewangles[1]");
        entityYaw = findField(protocol.entityFields, "apos.trBase[1]");
        type = findField(protocol.entityFields, "eType");
        flags = findField(protocol.entityFields, "eFlags");
    }

    std::array<quint8, 3> origin{};
    std::array<quint8, 3> base{};
    quint8 viewYaw = 0;
    quint8 entityYaw = 0;
    quint8 type = 0;
    quint8 flags = 0;
};

// Takes each snapshot's places as the walk hands the snapshots on, and the commands that
// change the players' teams.
class TrackReader final : public MessageParts
{
public:
    explicit TrackReader(Tracks& result) : result_(result) {}

    Step gameStateStarts(const Protocol& protocol) override
    {
        if (snapshots_)
            snapshots_->startOver();
        else
            snapshots_.emplace(protocol);
        fields_.emplace(protocol);
        return Step::On;
    }
    void baseline(DemoMessage& message, const Protocol&, int number) override
    {
        snapshots_->readBaseline(message, number);
    }
    Step gameState(const GameStateParts& parts) override
    {
        match_.emplace(gameStateOf(parts));
        result_.recordingClient = parts.clientNumber;
        return Step::On;
    }
    void command(qint32, QByteArrayView text) override { match_->applyCommand(commandWords(text)); }
    Step snapshot(DemoMessage& message, const SnapshotStart& start) override
    {
        if (const WholeFrame* frame = snapshots_->read(message, start))
            take(*frame);
        return Step::On;
    }

private:
    void take(const WholeFrame& frame);
    quint8 stateOf(int client, bool alive) const
    {
        return quint8((match_->team(client) & TrackPlace::TeamMask) |
                      (alive ? TrackPlace::AliveBit : 0));
    }

    Tracks& result_;
    std::optional<WholeSnapshots> snapshots_;
    std::optional<PlaceFields> fields_;
    std::optional<MatchState> match_;
};

void TrackReader::take(const WholeFrame& frame)
{
    const PlaceFields& fields = *fields_;
    TrackSample sample;
    sample.serverTime = frame.serverTime;
    sample.first = quint32(result_.places.size());

    const int recorder = result_.recordingClient;
    const WholePlayer::Values& player = frame.player.values;
    const bool recorderAlive =
        qint16(player.value(WholePlayer::FirstArray + HealthStat) & 0xffff) > 0;
    bool recorderPlaced = false;
    const auto placeRecorder = [&] {
        result_.places.push_back({.x = unitsOf(player.value(fields.origin[0])),
                                  .y = unitsOf(player.value(fields.origin[1])),
                                  .z = unitsOf(player.value(fields.origin[2])),
                                  .yaw = yawOf(player.value(fields.viewYaw)),
                                  .client = quint8(recorder),
                                  .state = stateOf(recorder, recorderAlive)});
        recorderPlaced = true;
    };
    for (const WholeEntity& entity : frame.entities) {
        if (entity.number >= MaxClients)
            break; // by rising number: no player after these
        if (entity.fields.value(fields.type) != PlayerType || entity.number == recorder)
            continue;
        if (!recorderPlaced && entity.number > recorder)
            placeRecorder();
        const bool alive = (entity.fields.value(fields.flags) & DeadFlag) == 0;
        result_.places.push_back({.x = unitsOf(entity.fields.value(fields.base[0])),
                                  .y = unitsOf(entity.fields.value(fields.base[1])),
                                  .z = unitsOf(entity.fields.value(fields.base[2])),
                                  .yaw = yawOf(entity.fields.value(fields.entityYaw)),
                                  .client = quint8(entity.number),
                                  .state = stateOf(entity.number, alive)});
    }
    if (!recorderPlaced)
        placeRecorder();
    sample.count = quint16(result_.places.size() - sample.first);
    result_.samples.push_back(sample);
}

} // namespace

Tracks readTracks(const QByteArray& path, std::stop_token stop)
{
    Tracks result;
    RecordWalker walker(path);
    const auto reader = std::make_unique<TrackReader>(result);
    if (!walker.start(*reader))
        return Tracks();
    result.error = TracksError::None;
    const WalkEnd end = walker.walk(*reader, std::move(stop));
    if (end == WalkEnd::Stopped)
        result.error = TracksError::Cancelled;
    else if (end == WalkEnd::Damaged)
        result.error = TracksError::Damaged;
    result.cutOff = end == WalkEnd::CutOff;
    result.readTo = walker.readTo();
    return result;
}

} // namespace krellix::demo
