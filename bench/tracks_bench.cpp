// The events of a synthetic 12 MB match of 12 moving players read with their tracks, from the
// same reading, beside the event reader's time alone on the same file: the target is 1.5 times.
// The memory the tracks take, against 2 MB.

#include "bench/syntheticmatch.h"
#include "core/demo/demoevents.h"
#include "core/demo/tracks.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace krellix {
namespace {

void BM_ReadEventsAlone(benchmark::State& state)
{
    const QByteArray path = syntheticMatchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(demo::readDemoEvents(path));
    state.counters["MB"] = double(QFileInfo(QFile::decodeName(path)).size()) / 1e6;
}
BENCHMARK(BM_ReadEventsAlone)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadEventsWithTracks(benchmark::State& state)
{
    const QByteArray path = syntheticMatchFile();
    demo::Tracks first;
    if (demo::readDemoEventsAndTracks(path, first).error != demo::DemoEventsError::None) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    for (auto _ : state) {
        demo::Tracks tracks;
        benchmark::DoNotOptimize(demo::readDemoEventsAndTracks(path, tracks));
        benchmark::DoNotOptimize(tracks);
    }
    state.counters["samples"] = double(first.samples.size());
    state.counters["places"] = double(first.places.size());
    state.counters["tracks_MB"] = double(first.bytes()) / 1e6;
    state.counters["target_MB"] = 2;
}
BENCHMARK(BM_ReadEventsWithTracks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix

BENCHMARK_MAIN();
