// The library index on a library of 200,000 demos: one keystroke's search (the processor time
// of the window's thread, median), and the database: writing demos of twelve players and 200
// kills, its size per demo, and reading it back at a start, the details beside the details
// cache's file. KRELLIX_INDEX_DEMOS sets how many demos the database part writes (20,000
// unless set; its figures are per demo).

#include "bench/indexeddemos.h"
#include "bench/medianreporter.h"
#include "core/library/pathdigest.h"
#include "core/search/searchtable.h"
#include "core/store/detailscache.h"
#include "core/store/libraryindex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <iterator>

namespace krellix {
namespace {

// Also the size to which the database's read times are scaled, there written out as 200,000.
constexpr int LibraryDemos = 200'000;

// Processor time of the calling thread alone: waiting for the disk and work on other threads do
// not count. Callers use the difference of two readings.
double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Built on the first call and shared by all the keystroke benchmarks, so the cost of 200,000 demos
// is paid once per run. The demo's number is its place in the table, and so its bit in a match.
const search::SearchTable& benchLibrary()
{
    static const search::SearchTable search = [] {
        search::SearchTable built;
        const double start = threadCpuSeconds();
        for (int demo = 0; demo < LibraryDemos; ++demo) {
            const store::IndexedDemo indexed = bench::indexedDemoNumber(demo);
            built.setDemo(demo, QStringLiteral("match%1.dm_84").arg(demo),
                          store::searchFactsOf(indexed.details, indexed.events));
        }
        std::printf("Search of %d demos built in %.2f s of processor time (demos made "
                    "included)\n",
                    LibraryDemos, threadCpuSeconds() - start);
        return built;
    }();
    return search;
}

// One keystroke: what the box holds after it, parsed and matched against every demo.
void BM_Keystroke(benchmark::State& state, const char* typed)
{
    // Fetched before the timed loop, so that building the table does not count as part of the
    // first keystroke.
    const search::SearchTable& search = benchLibrary();
    qsizetype found = 0;
    for (auto _ : state) {
        // Parsing is inside the loop because a keystroke changes the text and needs a new query.
        const QBitArray matches = search.match(search::parseSearchQuery(QString::fromUtf8(typed)));
        found = matches.count(true);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
// Nine repetitions, of which just the aggregates are reported; MedianReporter keeps their median.
// The names given here are repeated in main, which silently leaves out a name it cannot find.
BENCHMARK_CAPTURE(BM_Keystroke, a_letter, "p")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, a_player, "player1234")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, a_map, "goldr")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, nothing_found, "zzzz")->Repetitions(9)->ReportAggregatesOnly(true);
// Oasis is the first of eight maps dealt out in turn, so the map term alone holds for 25,000 of
// the demos.
BENCHMARK_CAPTURE(BM_Keystroke, fields, "map:oasis kills:player12 weapon:panzer")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
// Terms of many kinds at once. Lengths of 11 to 29 minutes lie above ten, which is 19 of every 25
// demos.
BENCHMARK_CAPTURE(BM_Keystroke, everything,
                  "player1 oasis killed:player2 tk len>10m after:2023-01-01")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Writes the demos, reads them back as a start does, and prints the figures.
void measureDatabase(int demos)
{
    // Declared before the index, so that it is destroyed after it: the folder is removed once the
    // index is gone.
    QTemporaryDir dir;
    store::LibraryIndex index(dir.path());
    double start = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int demo = 0; demo < demos; ++demo)
        if (!index.write(bench::indexedDemoNumber(demo))) {
            // A failed write ends the measurement here, as the figures below divide by the full
            // number of demos.
            std::printf("writing demo %d failed\n", demo);
            return;
        }
    const double writeSeconds = wall.elapsed() / 1000.0;
    std::printf("Index of %d demos of %d players and %d kills:\n", demos, bench::IndexedPlayers,
                bench::IndexedKillsPerDemo);
    // 20,000 demos written in 40 s would print as 500 demos/s and 2.00 ms each. The gap between
    // the two times per demo is mostly waiting.
    std::printf("  %-52s %8.0f demos/s (%.2f ms each, %.2f ms of processor; demos made "
                "included)\n",
                "written, one transaction each", demos / writeSeconds, writeSeconds * 1e3 / demos,
                (threadCpuSeconds() - start) * 1e3 / demos);

    start = threadCpuSeconds();
    wall.restart();
    search::SearchTable search;
    int item = 0;
    // The digest is ignored: demos are numbered in the order in which the index delivers them,
    // which is enough to fill a table of the same size.
    index.readSearchFacts([&](const QByteArray&, store::DemoSearchFacts facts) {
        search.setDemo(item, QStringLiteral("match%1.dm_84").arg(item), facts);
        ++item;
    });
    // Scaled in proportion to the number of demos: 1.5 s for 20,000 prints as 15 s.
    std::printf("  %-52s %8.2f s for 200,000 (%.2f s of processor)\n",
                "read back into the search, as at a start",
                wall.elapsed() / 1000.0 * 200'000 / demos,
                (threadCpuSeconds() - start) * 200'000 / demos);

    start = threadCpuSeconds();
    wall.restart();
    int details = 0;
    // The callback does next to nothing, so the time is that of reading and decoding the details.
    index.readDetails([&](const QByteArray&, demo::DemoDetails) { ++details; });
    std::printf("  %-52s %8.2f s for 200,000 (%.2f s of processor)\n",
                "details read from the database", wall.elapsed() / 1000.0 * 200'000 / demos,
                (threadCpuSeconds() - start) * 200'000 / demos);

    {
        // The cache that writes is gone at the end of this block, so the timed one below has to
        // get its entries from the saved file.
        store::DetailsCache cache(dir.path());
        for (int demo = 0; demo < demos; ++demo) {
            const QByteArray path = "/demos/" + QByteArray::number(demo);
            cache.store({path, demo, demo}, bench::indexedDemoNumber(demo).details);
        }
        cache.save(store::DetailsCache::Keep::All);
    }
    // The clock starts before the cache is constructed, so that loading the file is counted
    // wherever it takes place.
    start = threadCpuSeconds();
    wall.restart();
    store::DetailsCache cache(dir.path());
    for (int demo = 0; demo < demos; ++demo) {
        const QByteArray path = "/demos/" + QByteArray::number(demo);
        // The path and both numbers must equal those stored above for the lookup to ask for the
        // same entry. Making the path is part of the measured time.
        benchmark::DoNotOptimize(cache.lookup({path, demo, demo}));
    }
    std::printf("  %-52s %8.2f s for 200,000 (%.2f s of processor)\n",
                "details read from the details cache's file",
                wall.elapsed() / 1000.0 * 200'000 / demos,
                (threadCpuSeconds() - start) * 200'000 / demos);

    // The index is still open, so pages may be in SQLite's write-ahead log and not yet in the main
    // file. QFileInfo gives 0 for a log that does not exist.
    const qint64 bytes = QFileInfo(index.filePath()).size() +
                         QFileInfo(index.filePath() + QStringLiteral("-wal")).size();
    std::printf("  %-52s %8.0f bytes (target below 8,192)\n", "database size per demo",
                double(bytes) / demos);
}

} // namespace
} // namespace krellix

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of the arguments. With a filter among them some benchmarks
    // do not run, and their medians are skipped below.
    benchmark::Initialize(&argc, argv);
    krellix::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name :
         {"BM_Keystroke/a_letter", "BM_Keystroke/a_player", "BM_Keystroke/a_map",
          "BM_Keystroke/nothing_found", "BM_Keystroke/fields", "BM_Keystroke/everything"})
        if (const auto ms = reporter.medianMilliseconds(name))
            std::printf("  %-52s %8.2f ms (target below 50)\n", name, *ms);
    bool number = false;
    const int demos = qEnvironmentVariableIntValue("KRELLIX_INDEX_DEMOS", &number);
    // Unset, unreadable, zero and negative values all give 20,000, so the divisions by the number
    // of demos are never by zero.
    krellix::measureDatabase(number && demos > 0 ? demos : 20'000);
    return 0;
}
