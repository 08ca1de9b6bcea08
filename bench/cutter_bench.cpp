// Cutting 30 s out of the middle of a synthetic 12 MB match (an hour of twelve moving players,
// the kind of file a player cuts a moment from), out of the longer shared real recording, and
// the second half of the shared recording of this game (7 s; it is no longer); and a replay's
// cut from 25 minutes into the match to its end.
// The targets: within 0.3 s, and the heap the cut takes at its peak within twice the size of the
// cut it gives (the cut itself included). The heap is counted by the allocator's entry points.

#include "bench/heapcounter.h"
#include "bench/syntheticmatch.h"
#include "core/demo/democutter.h"
#include "core/demo/demodetails.h"
#include "tests/realrecordings.h"

#include <QFile>

#include <limits>

#include <benchmark/benchmark.h>

namespace krellix {
namespace {

constexpr qint32 CutLength = 30000;

QByteArray sharedBots()
{
    return QFile::encodeName(realRecording("oa_bots.dm_71"));
}

QByteArray sharedETpro()
{
    return QFile::encodeName(realRecording("etpro_supply_part.dm_84"));
}

void BM_Cut30Seconds(benchmark::State& state, QByteArray (*recording)())
{
    const QByteArray path = recording();
    const demo::DemoDetails details = demo::readDemoDetails(path);
    if (!details.known) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    // Thirty seconds from the middle: the whole first half is read to get there.
    const qint32 from = qint32(details.firstServerTime + details.lengthMs() / 2);
    const qint32 to = from + CutLength;

    HeapCounter::start();
    const demo::DemoCut measured = demo::cutDemo(path, from, to);
    const std::ptrdiff_t peak = HeapCounter::peak();
    if (measured.error != demo::CutError::None) {
        state.SkipWithError("the cut failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(demo::cutDemo(path, from, to));
    const double cutBytes = double(measured.recording.size());
    state.counters["file_MB"] = double(QFile(QFile::decodeName(path)).size()) / 1e6;
    state.counters["cut_KB"] = cutBytes / 1e3;
    state.counters["cut_s"] = double(measured.lastServerTime - measured.firstServerTime) / 1000;
    if (HeapCounter::counting()) {
        state.counters["peak_heap_KB"] = double(peak) / 1e3;
        state.counters["peak_per_cut"] = double(peak) / cutBytes;
    }
}
BENCHMARK_CAPTURE(BM_Cut30Seconds, synthetic12MB, &syntheticMatchFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Cut30Seconds, sharedBots, &sharedBots)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Fourteen seconds of a real match of this game: its second half, about 200 entities a frame.
BENCHMARK_CAPTURE(BM_Cut30Seconds, sharedETpro, &sharedETpro)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A replay's cut: from 25 minutes into the synthetic match to its end, 35 minutes of it, its
// messages copied once they depend on nothing before the cut, and all of them written anew.
void BM_CutToTheEnd(benchmark::State& state, demo::CutMessages messages)
{
    const QByteArray path = syntheticMatchFile();
    const demo::DemoDetails details = demo::readDemoDetails(path);
    if (!details.known) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    const qint32 from = details.firstServerTime + 25 * 60 * 1000;
    const qint32 to = std::numeric_limits<qint32>::max();
    qint64 bytes = 0;
    for (auto _ : state) {
        const demo::DemoCut cut = demo::cutDemo(path, from, to, {}, messages);
        if (cut.error != demo::CutError::None) {
            state.SkipWithError("the cut failed");
            return;
        }
        bytes = cut.recording.size();
    }
    state.counters["cut_MB"] = double(bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_CutToTheEnd, copied, demo::CutMessages::Copied)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CutToTheEnd, rewritten, demo::CutMessages::Rewritten)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix

BENCHMARK_MAIN();
