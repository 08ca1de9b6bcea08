// The highlights and the scoreboard of a synthetic 12 MB match of 12 moving players, once its
// events are read. The target is 5 ms for the highlights.

#include "bench/syntheticmatch.h"
#include "core/demo/highlights.h"
#include "core/demo/scoreboard.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace krellix {
namespace {

// Builds the match and reads its events on the first call, then hands out the same result. Both
// benchmarks call it before their loops, so that work is not timed. The temporary folder goes when
// the lambda returns; only the events stay.
const demo::DemoEvents& syntheticMatchEvents()
{
    static const demo::DemoEvents events = [] {
        QTemporaryDir folder;
        QFile file(folder.filePath("synthetic.dm_84"));
        if (!file.open(QIODevice::WriteOnly) || file.write(syntheticMatch(12 * 1024 * 1024)) < 0)
            return demo::DemoEvents();
        // Closing flushes what QFile still buffers, so the reader, which opens the file by name,
        // finds it whole.
        file.close();
        return demo::readDemoEvents(QFile::encodeName(file.fileName()));
    }();
    return events;
}

void BM_Highlights(benchmark::State& state)
{
    const demo::DemoEvents& events = syntheticMatchEvents();
    // Skipping with an error needs the return too, as it doesn't leave the function by itself.
    if (events.error != demo::DemoEventsError::None) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<demo::Highlight> highlights = findHighlights(events, true);
        found = highlights.size();
        // Keeps the compiler from dropping a result that is otherwise used only for its size.
        benchmark::DoNotOptimize(highlights);
    }
    state.counters["events"] = double(events.events.size());
    state.counters["highlights"] = double(found);
}
BENCHMARK(BM_Highlights)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Scoreboard(benchmark::State& state)
{
    const demo::DemoEvents& events = syntheticMatchEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreboard(events));
    state.counters["players"] = double(events.players.size());
}
BENCHMARK(BM_Scoreboard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix

BENCHMARK_MAIN();
