// Reading every kill and chat line of a recording: a synthetic 12 MB match of 12 moving players,
// the longer shared real recording, and the shared half of an ETTV relay's recording (every
// player's entity with its server part, every client's player state), which is read at no less
// than the demos' rate. The target is 40 MB/s per thread in a release build.
// The memory the reader holds while reading does not grow with the recording: the frames a
// snapshot may change (32), each at most every entity, and the entities' baselines.

#include "bench/syntheticmatch.h"
#include "core/demo/demoevents.h"
#include "core/demo/evententity.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace krellix {
namespace {

QByteArray sharedBots()
{
    return QFile::encodeName(realRecording("oa_bots.dm_71"));
}

QByteArray sharedRelay()
{
    return QFile::encodeName(realRecording("etl_adlernest_ettv_part.tv_84"));
}

void BM_ReadEvents(benchmark::State& state, QByteArray (*recording)())
{
    const QByteArray path = recording();
    const demo::DemoEvents first = demo::readDemoEvents(path);
    if (first.error != demo::DemoEventsError::None) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    const qint64 bytes = QFileInfo(QFile::decodeName(path)).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(demo::readDemoEvents(path));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["events"] = double(first.events.size());
    // What the reader holds at most, whatever the recording's length: 32 frames and the
    // baselines, each up to every entity.
    state.counters["frames_kept"] = 32;
    state.counters["bound_KiB"] = double((32 + 1) * 1024 * sizeof(demo::EventEntity)) / 1024;
}
BENCHMARK_CAPTURE(BM_ReadEvents, synthetic12MB, &syntheticMatchFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReadEvents, sharedBots, &sharedBots)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReadEvents, sharedRelay, &sharedRelay)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix

BENCHMARK_MAIN();
