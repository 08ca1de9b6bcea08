// Reading every kill and chat line of a recording: a synthetic 12 MB match of 12 moving players,
// and the longer shared real recording. The target is 40 MB/s per thread in a release build.
// The memory the reader holds while reading does not grow with the recording: the frames a
// snapshot may change (32), each at most every entity, and the entities' baselines.

#include "core/demoevents.h"
#include "core/entitystate.h"
#include "tests/demowriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace krellix {
namespace {

constexpr int Players = 12;
constexpr qint64 SyntheticBytes = 12 * 1024 * 1024;

QByteArray sharedBots()
{
    return QFile::encodeName(sharedRecording("oa_bots.dm_71"));
}

// Twelve players running in circles, 20 snapshots a second, a kill every few seconds and now
// and then a chat line, until the file holds 12 MB.
QByteArray syntheticMatch()
{
    static const auto folder = std::make_unique<QTemporaryDir>();
    static const QByteArray path = [] {
        SyntheticDemo demo;
        demo.baselines = 0;
        demo.players.clear();
        for (int client = 0; client < Players; ++client)
            demo.players.append(
                {client, "^" + QByteArray::number(client % 10) + "Player", 1 + client % 2});
        demo.timeLimit = "30";
        demo.configStrings = {{11, "9000"}};

        QList<SyntheticSnapshot> snapshots;
        qint64 size = 0;
        for (int i = 0; size < SyntheticBytes; ++i) {
            SyntheticSnapshot snapshot;
            snapshot.serverTime = 10000 + i * 50;
            snapshot.deltaBack = i == 0 ? 0 : 1;
            for (int client = 0; client < Players; ++client) {
                const float angle = float(i) * 0.05f + float(client);
                snapshot.entities.append({.number = client,
                                          .weapon = 8,
                                          .x = 1000 * std::cos(angle),
                                          .y = 1000 * std::sin(angle),
                                          .z = 24});
            }
            if (i % 60 < 6) // a kill lives six snapshots
                snapshot.entities.append({.number = 200 + i / 60 % 50,
                                          .type = 51 + 70,
                                          .eventParm = 9,
                                          .otherEntity = i / 60 % Players,
                                          .otherEntity2 = (i / 60 + 1) % Players});
            if (i % 400 == 0)
                snapshot.commands = {"chat \"^3Player^7: ^2nice one\" 3 0"};
            snapshots.append(snapshot);
            size += 175; // about a snapshot's size; the benchmark says the file's
        }
        const QByteArray bytes = writeDemoSnapshots(demo, snapshots);
        const QString name = folder->filePath("synthetic.dm_84");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
            return QByteArray();
        return QFile::encodeName(name);
    }();
    return path;
}

void BM_ReadEvents(benchmark::State& state, QByteArray (*recording)())
{
    const QByteArray path = recording();
    const DemoEvents first = readDemoEvents(path);
    if (first.error != DemoEventsError::None) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    const qint64 bytes = QFileInfo(QFile::decodeName(path)).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(readDemoEvents(path));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["events"] = double(first.events.size());
    // What the reader holds at most, whatever the recording's length: 32 frames and the
    // baselines, each up to every entity.
    state.counters["frames_kept"] = 32;
    state.counters["bound_KiB"] = double((32 + 1) * 1024 * sizeof(EntityState)) / 1024;
}
BENCHMARK_CAPTURE(BM_ReadEvents, synthetic12MB, &syntheticMatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReadEvents, sharedBots, &sharedBots)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix

BENCHMARK_MAIN();
