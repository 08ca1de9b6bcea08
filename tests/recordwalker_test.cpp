// A consumer of the walk that no reader of Krellix has yet: where the players stand in each
// snapshot, as an overview of the map would draw them. It takes the whole decoder's frames and
// finds its fields by their engine names, and nothing else.

#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"
#include "core/demo/demomessage.h"
#include "core/demo/recordwalker.h"
#include "core/demo/wholesnapshots.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>

namespace krellix {
namespace {

using namespace demo;

using Place = std::array<float, 3>;

// One snapshot's places: the recording player's, from its player state, and every player
// entity's, from the base of its trajectory.
struct Places
{
    qint32 serverTime = 0;
    Place recorder{};
    std::map<int, Place> players; // by entity number

    bool operator==(const Places&) const = default;
};

class PlacesOfPlayers final : public MessageParts
{
public:
    Step gameStateStarts(const Protocol& protocol) override
    {
        snapshots_.emplace(protocol);
        for (int axis = 0; axis < 3; ++axis) {
            const QByteArray index = "[" + QByteArray::number(axis) + "]";
            origin_[axis] = findField(protocol.playerFields, ("origin" + index).toStdString());
            base_[axis] = findField(protocol.entityFields, ("pos.trBase" + index).toStdString());
        }
        type_ = findField(protocol.entityFields, "eType");
        return Step::On;
    }
    void baseline(DemoMessage& message, const Protocol&, int number) override
    {
        snapshots_->readBaseline(message, number);
    }
    Step snapshot(DemoMessage& message, const SnapshotStart& start) override
    {
        const WholeFrame* frame = snapshots_->read(message, start);
        if (!frame)
            return Step::On;
        Places places;
        places.serverTime = frame->serverTime;
        for (int axis = 0; axis < 3; ++axis)
            places.recorder[axis] = std::bit_cast<float>(frame->player.values.value(origin_[axis]));
        for (const WholeEntity& entity : frame->entities) {
            if (entity.fields.value(type_) != PlayerType)
                continue;
            Place& place = places.players[entity.number];
            for (int axis = 0; axis < 3; ++axis)
                place[axis] = std::bit_cast<float>(entity.fields.value(base_[axis]));
        }
        snapshots.append(places);
        return Step::On;
    }

    QList<Places> snapshots;

private:
    static constexpr quint32 PlayerType = 1; // ET_PLAYER in every game of the family

    std::optional<WholeSnapshots> snapshots_;
    std::array<int, 3> origin_{};
    std::array<int, 3> base_{};
    int type_ = 0;
};

struct Walked
{
    WalkEnd end = WalkEnd::Damaged;
    QList<Places> snapshots;
};

Walked walkPlaces(const QByteArray& path)
{
    RecordWalker walker(path);
    PlacesOfPlayers parts;
    if (!walker.start(parts))
        return {};
    const WalkEnd end = walker.walk(parts, {});
    return {end, parts.snapshots};
}

class PlacesOfPlayersInSyntheticRecordings : public testing::TestWithParam<int>
{
};

// Three players walking, a snapshot whose base the client no longer holds (dropped with the
// one that changes it) and a whole one after them: every place is where the writer put it.
TEST_P(PlacesOfPlayersInSyntheticRecordings, AreWhereTheyWereWritten)
{
    SyntheticDemo demo;
    demo.protocol = GetParam();
    QList<SyntheticSnapshot> written;
    QList<Places> expected;
    for (int i = 0; i < 40; ++i) {
        SyntheticSnapshot snapshot;
        snapshot.serverTime = 20000 + 50 * i;
        snapshot.deltaBack = i == 0 || i == 37 ? 0 : i == 35 ? 33 : i > 35 ? 1 : 1 + i % 3;
        Places places;
        places.serverTime = snapshot.serverTime;
        places.recorder = {float(snapshot.serverTime % 1000) + 0.5f, 0, 0};
        for (int number = 3; number < 6; ++number) {
            const SyntheticEntity player{
                .number = number, .x = float(i * number) + 0.25f, .y = float(-number), .z = 24};
            snapshot.entities.append(player);
            places.players[number] = {player.x, player.y, player.z};
        }
        written.append(snapshot);
        if (i != 35 && i != 36)
            expected.append(places);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("walk.dm_84");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writeDemoSnapshots(demo, written));
    file.close();

    const Walked walked = walkPlaces(QFile::encodeName(path));
    EXPECT_EQ(walked.end, WalkEnd::EndMarker);
    ASSERT_EQ(walked.snapshots.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(walked.snapshots[i], expected[i]) << "snapshot at " << expected[i].serverTime;
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, PlacesOfPlayersInSyntheticRecordings,
                         testing::Values(68, 71, 84));

struct RealRecording
{
    const char* name;
    qsizetype snapshots; // known apart from Krellix; -1 when not
};

void PrintTo(const RealRecording& recording, std::ostream* os)
{
    *os << recording.name;
}

class PlacesOfPlayersInRealRecordings : public testing::TestWithParam<RealRecording>
{
};

// Every snapshot the details span, and the recording player where a player can be: in the
// world, moving less than a running player can in a snapshot but where it came back to life.
TEST_P(PlacesOfPlayersInRealRecordings, FollowTheRecordingPlayer)
{
    const QString file = realRecording(GetParam().name);
    if (!QFile::exists(file))
        GTEST_SKIP() << missingRecordingReason(GetParam().name);
    const QByteArray path = QFile::encodeName(file);
    const Walked walked = walkPlaces(path);
    EXPECT_EQ(walked.end, WalkEnd::EndMarker);
    ASSERT_FALSE(walked.snapshots.isEmpty());
    if (GetParam().snapshots >= 0) {
        EXPECT_EQ(walked.snapshots.size(), GetParam().snapshots);
    }
    const DemoDetails details = readDemoDetails(path);
    EXPECT_EQ(walked.snapshots.first().serverTime, details.firstServerTime);
    EXPECT_EQ(walked.snapshots.last().serverTime, details.lastServerTime);

    const DemoEvents events = readDemoEvents(path);
    int deaths = 0;
    for (const PlayerTally& player : events.players) {
        if (player.clientNumber == events.recordingClient)
            deaths = player.deaths;
    }
    constexpr float World = 65536;      // no map reaches further from its middle
    constexpr double LongestStep = 100; // a snapshot's way at the game's top speeds
    int jumps = 0;
    for (qsizetype i = 0; i < walked.snapshots.size(); ++i) {
        const Place& place = walked.snapshots[i].recorder;
        for (const float coordinate : place) {
            ASSERT_TRUE(std::isfinite(coordinate) && std::abs(coordinate) < World) << i;
        }
        if (i == 0)
            continue;
        const Place& before = walked.snapshots[i - 1].recorder;
        const double step =
            std::hypot(place[0] - before[0], place[1] - before[1], place[2] - before[2]);
        jumps += step > LongestStep;
    }
    EXPECT_LE(jumps, deaths);
}

INSTANTIATE_TEST_SUITE_P(SharedRecordings, PlacesOfPlayersInRealRecordings,
                         testing::Values(RealRecording{"oa_dm1_sample.dm_71", 227},
                                         RealRecording{"oa_bots.dm_71", -1},
                                         RealRecording{"etpro_supply_part.dm_84", -1},
                                         RealRecording{"etl_adlernest_part.dm_84", -1}),
                         [](const testing::TestParamInfo<RealRecording>& info) {
                             return testNamePart(QString::fromLatin1(info.param.name));
                         });

} // namespace
} // namespace krellix
