/*
 * Lays out snapshots half a second apart, puts kills, chat and announcements into them by index,
 * and encodes the whole last, once the config strings are complete.
 */
#include "tests/eventspanelfixture.h"

#include "tests/demowriter.h"

namespace krellix::test {

namespace {

// Numbers as read under the demo's default game name; under "legacy" a 9 shows as a Thompson
// instead.
constexpr int Grenade = 4, MP40 = 9, Thompson = 10;

} // namespace

QByteArray matchRecording(int snapshotCount, bool kills, bool announcements)
{
    SyntheticDemo demo;
    demo.baselines = 0;
    demo.players = {{0, "^1Axe", 1}, {1, "^4Bob", 2}, {2, "Cid", 1}};
    demo.timeLimit = "20";
    demo.configStrings = {{11, "8000"}};
    QList<SyntheticSnapshot> snapshots(snapshotCount);
    for (int i = 0; i < snapshots.size(); ++i) {
        // Turns an index into a time: snapshot 10 is at 15000, 22 at 21000 and 35 at 27500.
        snapshots[i].serverTime = 10000 + i * 500;
        snapshots[i].deltaBack = i == 0 ? 0 : 1; // the first is whole
        // Each snapshot lists its own entities, so an obituary appended to one is absent from the
        // next.
        snapshots[i].entities = {{.number = 0}, {.number = 1}, {.number = 2}};
    }
    // A recording ended early holds only the kills before its end.
    const auto kill = [&](int at, int victim, int killer, int means) {
        if (at < snapshots.size())
            snapshots[at].entities.append(obituary(demo, 100, victim, killer, means));
    };
    if (kills) {
        kill(10, 1, 0, MP40);
        kill(20, 0, 1, Thompson);
        kill(22, 2, 1, Thompson);
        kill(24, 0, 1, Grenade);
        kill(30, 2, 0, MP40);
    }
    if (snapshotCount > 35)
        snapshots[35].commands = {"chat \"^4Bob^7: ^2gg\" 1 0"};
    if (announcements) {
        // Needs at least 29 snapshots, as indexes 12 and 28 are used without a check.
        demo.configStrings.append({769, "the Main Gate"});
        snapshots[12].entities.append(popupMessage(demo, 101, 0, 0, 0, 2));
        snapshots[28].commands = {"cpm \"^1Axis ^7have destroyed the Tank Barrier!\""};
    }
    QByteArray bytes = writeDemoSnapshots(demo, snapshots);
    if (snapshotCount < 40)
        bytes.chop(8); // the end marker
    return bytes;
}

} // namespace krellix::test
