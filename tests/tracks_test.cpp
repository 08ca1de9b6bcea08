// The tracks against what a synthetic recording was written with, and against the engine's own
// truth: OpenArena's oa_dm1 (its entity lump's spawn points, GPL map data) under the bots'
// recording played on it.

#include "core/demo/demoevents.h"
#include "core/demo/tracks.h"
#include "core/maps/mapentities.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace krellix {
namespace {

using demo::TrackPlace;
using demo::Tracks;

struct Read
{
    demo::DemoEvents events;
    Tracks tracks;
};

Read readTracks(const QByteArray& path)
{
    Read read;
    read.events = demo::readDemoEventsAndTracks(path, read.tracks);
    return read;
}

QByteArray writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QFile::encodeName(path);
}

class TracksOfSyntheticRecordings : public testing::TestWithParam<int>
{
};

// Players of both teams, one of them dead, beside entities that are no player (an item among
// the clients' numbers, a player-typed entity past them): each snapshot holds the recording
// player and the players in view, by client, with their team and whether they live.
TEST_P(TracksOfSyntheticRecordings, HoldThePlayersInViewAndTheRecorder)
{
    SyntheticDemo demo;
    demo.protocol = GetParam();
    demo.players = {{0, "Recorder", 1}, {3, "Axis", 1}, {4, "Allies", 2}};
    QList<SyntheticSnapshot> written;
    for (int i = 0; i < 12; ++i) {
        SyntheticSnapshot snapshot;
        snapshot.serverTime = 20000 + 50 * i;
        snapshot.deltaBack = i == 0 ? 0 : 1;
        snapshot.entities = {
            {.number = 3, .x = float(10 * i) + 0.25f, .y = -300.75f, .z = 24},
            {.number = 4, .flags = i >= 6 ? 1 : 0, .x = -1500, .y = float(i), .z = -8},
            {.number = 5, .type = 2, .x = 99, .y = 99, .z = 99},
            {.number = 70, .x = 7, .y = 7, .z = 7},
        };
        written.append(snapshot);
    }
    QTemporaryDir dir;
    const QByteArray path = writeFile(dir, "tracks.dm_84", writeDemoSnapshots(demo, written));

    const auto [events, tracks] = readTracks(path);
    EXPECT_EQ(events.error, demo::DemoEventsError::None);
    ASSERT_EQ(tracks.samples.size(), written.size());
    for (int i = 0; i < written.size(); ++i) {
        const auto places = tracks.placesOf(tracks.samples[i]);
        EXPECT_EQ(tracks.samples[i].serverTime, written[i].serverTime);
        ASSERT_EQ(places.size(), 3u) << "snapshot " << i;
        EXPECT_EQ(places[0].client, 0);
        EXPECT_EQ(places[0].x, std::lround(written[i].serverTime % 1000 + 0.5));
        EXPECT_EQ(places[0].team(), 1);
        const TrackPlace axis{.x = qint16(10 * i),
                              .y = -301,
                              .z = 24,
                              .client = 3,
                              .state = 1 | TrackPlace::AliveBit};
        EXPECT_EQ(places[1], axis);
        EXPECT_EQ(places[2].client, 4);
        EXPECT_EQ(places[2].x, -1500);
        EXPECT_EQ(places[2].y, i);
        EXPECT_EQ(places[2].team(), 2);
        EXPECT_EQ(places[2].alive(), i < 6);
        EXPECT_FALSE(places[2].coarse());
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, TracksOfSyntheticRecordings, testing::Values(71, 84));

// The team map data as the mods send it: the original game's types (a construction without a
// place), ET: Legacy's (one more player type, every entity placed), a map with floors; words that
// no layout takes are none.
TEST(TeamMapData, GivesTheTeamMatesOfEveryLayout)
{
    const auto players = [](const char* command) {
        return demo::teamMapPlayers(QByteArray(command).split(' '));
    };
    using Mates = QList<demo::TeamMapPlayer>;
    EXPECT_EQ(players("entnfo 2 1 0 10 -3 90 4 3 17 1 -2 0 45 6"),
              (Mates{{.client = 4, .team = 1, .x = 1280, .y = -384, .yaw = 90},
                     {.client = 6, .team = 2, .x = -256, .yaw = 45, .alive = false}}));
    EXPECT_EQ(players("entnfo 2 0 3 1 1 0 22 0 5 5 270 9"),
              (Mates{{.client = 22, .team = 1, .x = 128, .y = 128},
                     {.client = 9, .team = 1, .x = 640, .y = 640, .yaw = 270}}));
    EXPECT_EQ(players("entnfo 1 0 0 2 3 1 180 12"),
              (Mates{{.client = 12, .team = 1, .x = 256, .y = 384, .z = 128, .yaw = 180}}));
    EXPECT_EQ(players("entnfo 0 0"), Mates{});
    EXPECT_FALSE(players("entnfo 1 0 0 2"));
    EXPECT_FALSE(players("entnfo 1 0 0 2 3 1 180 12 7"));
    EXPECT_FALSE(players("cs 5 x"));
}

// A team mate out of view is where the last team map data put them, marked coarse, until the
// player is in view or the data is stale; one in view is where the snapshot shows them.
TEST(Tracks, TeamMatesOutOfViewFromTheTeamMapData)
{
    SyntheticDemo demo;
    demo.players = {{0, "Recorder", 1}, {3, "InView", 1}, {5, "Away", 1}};
    QList<SyntheticSnapshot> written;
    for (int i = 0; i < 100; ++i) {
        SyntheticSnapshot snapshot;
        snapshot.serverTime = 20000 + 50 * i;
        snapshot.deltaBack = i == 0 ? 0 : 1;
        snapshot.entities = {{.number = 3, .x = 100, .y = 200, .z = 0}};
        if (i == 10)
            snapshot.commands = {"entnfo 2 0 0 7 7 0 3 0 -4 2 90 5"};
        written.append(snapshot);
    }
    QTemporaryDir dir;
    const QByteArray path = writeFile(dir, "mates.dm_84", writeDemoSnapshots(demo, written));

    const Tracks tracks = readTracks(path).tracks;
    ASSERT_EQ(tracks.samples.size(), written.size());
    const auto clients = [&tracks](int i) {
        QList<int> seen;
        for (const TrackPlace& place : tracks.placesOf(tracks.samples[i]))
            seen.append(place.client);
        return seen;
    };
    EXPECT_EQ(clients(9), (QList<int>{0, 3}));
    EXPECT_EQ(clients(10), (QList<int>{0, 3, 5}));
    const auto places = tracks.placesOf(tracks.samples[30]);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_FALSE(places[1].coarse());
    EXPECT_EQ(places[1].x, 100);
    const TrackPlace away{.x = -512,
                          .y = 256,
                          .z = 0,
                          .yaw = 16384,
                          .client = 5,
                          .state = 1 | TrackPlace::AliveBit | TrackPlace::CoarseBit};
    EXPECT_EQ(places[2], away);
    EXPECT_EQ(clients(99), (QList<int>{0, 3})); // four seconds and more after the data
}

TEST(Tracks, OfAFileThatIsNoRecordingAreNone)
{
    QTemporaryDir dir;
    const auto [events, tracks] = readTracks(writeFile(dir, "text.dm_84", "no demo"));
    EXPECT_FALSE(events.known());
    EXPECT_TRUE(tracks.samples.empty());
}

class TracksOnOaDm1 : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString recording = realRecording(QStringLiteral("oa_bots.dm_71"));
        if (!QFile::exists(recording))
            GTEST_SKIP() << missingRecordingReason(QStringLiteral("oa_bots.dm_71"));
        path = QFile::encodeName(recording);
        QFile lump(QStringLiteral(KRELLIX_SOURCE_DIR "/tests/data/oa_dm1_entities.txt"));
        ASSERT_TRUE(lump.open(QIODevice::ReadOnly));
        entities = maps::parseMapEntities(lump.readAll());
        // The game spawns a player on the spot's origin, nine units up.
        for (const char* spot : {"info_player_deathmatch", "info_player_start"}) {
            for (const maps::MapEntity& entity : maps::entitiesOfClass(entities, spot)) {
                const auto origin = maps::numbersOf<3>(entity.value("origin"));
                ASSERT_TRUE(origin);
                spawns.push_back(*origin);
            }
        }
        ASSERT_EQ(spawns.size(), 8u);
    }

    static double distance(const TrackPlace& place, const std::array<double, 3>& point)
    {
        return std::hypot(place.x - point[0], place.y - point[1], place.z - point[2]);
    }
    double nearestSpawn(const TrackPlace& place) const
    {
        double nearest = 1e9;
        for (const auto& spawn : spawns)
            nearest = std::min(nearest, distance(place, spawn));
        return nearest;
    }

    QByteArray path;
    QList<maps::MapEntity> entities;
    std::vector<std::array<double, 3>> spawns;
};

// Snapshots of one player closer than this are consecutive ones (the server sends twenty a
// second); a player seen again after longer was out of view in between.
constexpr qint32 Consecutive = 100;

// Every player seen alive again in the snapshot after one that showed them dead stands on a
// spawn point, and the recording player starts on one, facing its way.
TEST_F(TracksOnOaDm1, PlayersAliveAgainStandOnASpawnPoint)
{
    const auto [events, tracks] = readTracks(path);
    ASSERT_EQ(events.error, demo::DemoEventsError::None);
    const TrackPlace first = tracks.placesOf(tracks.samples.front())[0];
    EXPECT_EQ(first.client, events.recordingClient);
    EXPECT_LE(nearestSpawn(first), 64);
    EXPECT_NEAR(first.yawDegrees(), 90, 1); // the spot at 104 1392 24 faces angle 90

    std::map<int, std::pair<qint32, TrackPlace>> last;
    int respawns = 0;
    for (const demo::TrackSample& sample : tracks.samples) {
        for (const TrackPlace& place : tracks.placesOf(sample)) {
            const auto before = last.find(place.client);
            if (before != last.end() && sample.serverTime - before->second.first <= Consecutive &&
                !before->second.second.alive() && place.alive()) {
                ++respawns;
                EXPECT_LE(nearestSpawn(place), 64)
                    << "client " << int(place.client) << " at " << sample.serverTime;
            }
            last[place.client] = {sample.serverTime, place};
        }
    }
    EXPECT_GE(respawns, 5);
}

// Between two snapshots a living player moves at most as fast as running (g_speed 320) and the
// hardest knock a hit gives (g_knockback 1000 at the capped 200 damage, over a mass of 200)
// carry them, but for the teleporter, which puts them at its destination.
TEST_F(TracksOnOaDm1, NoTrackJumpsFartherThanTheTopSpeedAllows)
{
    constexpr double TopSpeed = 320 + 1000; // units a second
    const QList<maps::MapEntity> destinations =
        maps::entitiesOfClass(entities, "misc_teleporter_dest");
    ASSERT_EQ(destinations.size(), 1);
    const auto destination = maps::numbersOf<3>(destinations[0].value("origin"));
    ASSERT_TRUE(destination);

    const Tracks tracks = readTracks(path).tracks;
    std::map<int, std::pair<qint32, TrackPlace>> last;
    int steps = 0;
    for (const demo::TrackSample& sample : tracks.samples) {
        for (const TrackPlace& place : tracks.placesOf(sample)) {
            const auto before = last.find(place.client);
            if (before != last.end() && sample.serverTime - before->second.first <= Consecutive &&
                before->second.second.alive() && place.alive() &&
                distance(place, *destination) > 64) {
                const TrackPlace& from = before->second.second;
                const double moved =
                    std::hypot(place.x - from.x, place.y - from.y, place.z - from.z);
                const double seconds = (sample.serverTime - before->second.first) / 1000.0;
                EXPECT_LE(moved, TopSpeed * seconds + 2) // whole units, each end rounded
                    << "client " << int(place.client) << " at " << sample.serverTime;
                ++steps;
            }
            last[place.client] = {sample.serverTime, place};
        }
    }
    EXPECT_GT(steps, 1000);
}

// A recording the game stopped writing midway: the tracks up to there, the same as the whole
// recording's.
TEST_F(TracksOnOaDm1, OfARecordingCutOffAreThoseUpToTheCut)
{
    QFile whole(QFile::decodeName(path));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QTemporaryDir dir;
    const QByteArray half = writeFile(dir, "half.dm_71", bytes.left(bytes.size() / 2 + 7));

    const Tracks all = readTracks(path).tracks;
    const auto [cutEvents, cut] = readTracks(half);
    EXPECT_EQ(cutEvents.error, demo::DemoEventsError::None);
    EXPECT_TRUE(cutEvents.cutOff);
    ASSERT_GT(cut.samples.size(), 100u);
    ASSERT_LT(cut.samples.size(), all.samples.size());
    for (std::size_t i = 0; i < cut.samples.size(); ++i) {
        ASSERT_EQ(cut.samples[i].serverTime, all.samples[i].serverTime);
        const auto a = all.placesOf(all.samples[i]);
        const auto c = cut.placesOf(cut.samples[i]);
        ASSERT_TRUE(std::equal(a.begin(), a.end(), c.begin(), c.end())) << "sample " << i;
    }
}

} // namespace
} // namespace krellix
