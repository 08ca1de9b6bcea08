// The players of a library of 200,000 indexed demos (twelve players each from a pool of 2,000
// names, 200 kills, four announcements): the players' list, a player's page and the moments
// of a search, as the finder answers them (the search's match included), processor time,
// median; the player table's memory; and how much the index grows per demo for the players'
// figures and moments, on KRELLIX_INDEX_DEMOS demos written (20,000 unless set).

#include "bench/indexeddemos.h"
#include "bench/medianreporter.h"
#include "core/players/playertable.h"
#include "core/search/momentquery.h"
#include "core/search/searchtable.h"
#include "core/store/libraryindex.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>

namespace krellix {
namespace {

constexpr int LibraryDemos = 200'000;
// The moments the window lists of a search: the biggest first.
constexpr qsizetype MomentsListed = 1000;

// Both tables number the demos alike, so the bits that a search's match sets select the same demos
// in the player table.
struct Library
{
    search::SearchTable search;
    players::PlayerTable players;
};

const Library& benchLibrary()
{
    // Built on the first call, then shared by all the benchmarks. Held by a pointer and not
    // deleted, so no time goes into tearing down the tables at exit.
    static const Library* const library = [] {
        auto* built = new Library;
        size_t tableBytes = 0;
        for (int demo = 0; demo < LibraryDemos; ++demo) {
            const store::IndexedDemo indexed = bench::indexedDemoNumber(demo);
            const store::DemoSearchFacts facts =
                store::searchFactsOf(indexed.details, indexed.events);
            built->search.setDemo(demo, QStringLiteral("match%1.dm_84").arg(demo), facts);
            const auto heap = [] {
                const struct mallinfo2 now = mallinfo2();
                return now.uordblks + now.hblkhd; // the large blocks are mapped
            };
            // The heap is read right before and after this one call, so the search table and the
            // demo's own facts stay out of the sum. Should a call shrink the heap, the unsigned
            // difference wraps, and the running sum still comes out right.
            const size_t before = heap();
            built->players.setDemo(
                demo, facts.figures,
                {facts.map, facts.recordedAt, facts.firstServerTime, facts.lengthMs});
            tableBytes += heap() - before;
        }
        std::printf("Player table of %d demos: %.1f MB of the heap (%.0f bytes a demo)\n",
                    LibraryDemos, double(tableBytes) / 1e6, double(tableBytes) / LibraryDemos);
        return built;
    }();
    return *library;
}

// Called within the timed loops, so that parsing the text and matching it count towards the
// answer.
QBitArray demosOf(const Library& library, const char* typed)
{
    return library.search.match(search::parseSearchQuery(QString::fromUtf8(typed)));
}

void BM_PlayersList(benchmark::State& state, const char* typed)
{
    const Library& library = benchLibrary();
    qsizetype players = 0;
    for (auto _ : state) {
        players = library.players.records(demosOf(library, typed), {}).size();
        benchmark::DoNotOptimize(players);
    }
    // Shows beside the times how many players the list held, at most the 2,000 names of the pool.
    state.counters["players"] = double(players);
}
// Wall-clock time also decides how many iterations are run. The "/real_time" this adds to the
// printed name is not part of the function name by which main asks for the median.
BENCHMARK_CAPTURE(BM_PlayersList, every_demo, "")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
// An eighth of the demos, 25,000, yet with all 2,000 names among them: the work per demo shrinks
// while the list stays as long.
BENCHMARK_CAPTURE(BM_PlayersList, a_map, "map:oasis")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
// Recordings are 300 s apart, 288 a day, so the 92 days from June to August hold about 26,500
// demos in one unbroken stretch of numbers.
BENCHMARK_CAPTURE(BM_PlayersList, days, "after:2023-06-01 before:2023-09-01")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_PlayersListJoined(benchmark::State& state)
{
    const Library& library = benchLibrary();
    // A hundred players known under two names each.
    players::NameJoins joins;
    // Pairs neighbours: player0 with player1, and so on up to player198 with player199. The joins
    // are made before the loop, so what is timed is their use.
    for (int name = 0; name < 200; name += 2)
        joins.join(QStringLiteral("player%1").arg(name), QStringLiteral("player%1").arg(name + 1));
    qsizetype players = 0;
    for (auto _ : state) {
        players = library.players.records(demosOf(library, ""), joins).size();
        benchmark::DoNotOptimize(players);
    }
    state.counters["players"] = double(players);
}
BENCHMARK(BM_PlayersListJoined)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PlayerPage(benchmark::State& state, const char* typed)
{
    const Library& library = benchLibrary();
    qsizetype moments = 0;
    for (auto _ : state) {
        // Player1234 is in 1,200 of the 200,000 demos, and in 200 of the 25,000 on oasis, so the
        // two captures differ in the player's demos as well as in the demos searched.
        const std::optional<players::PlayerPage> page =
            library.players.page(QStringLiteral("player1234"), demosOf(library, typed), {});
        // A missing page counts as -1, which tells it apart from a page without moments.
        moments = page ? page->moments.size() : -1;
        benchmark::DoNotOptimize(moments);
    }
    state.counters["moments"] = double(moments);
}
BENCHMARK_CAPTURE(BM_PlayerPage, every_demo, "")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PlayerPage, a_map, "map:oasis")->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Moments(benchmark::State& state, const char* typed)
{
    const Library& library = benchLibrary();
    // Parsed once, outside the timed loop, since both the match and the moment filter are taken
    // from the same query.
    const search::SearchQuery query = search::parseSearchQuery(QString::fromUtf8(typed));
    qsizetype moments = 0;
    for (auto _ : state) {
        // The match narrows the demos and the filter the moments within them; the time covers
        // both. The names are not joined here.
        moments = library.players
                      .moments(library.search.match(query), search::momentFilterOf(query), {},
                               players::MomentOrder::Biggest, MomentsListed)
                      .total;
        benchmark::DoNotOptimize(moments);
    }
    state.counters["moments"] = double(moments);
}
// The captures below vary the filter: a run of kills, a spree, an objective, and a weapon together
// with a killer. Their names appear again among main's targets.
BENCHMARK_CAPTURE(BM_Moments, multikill_4, "multikill:4")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Moments, spree_7, "spree:7")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Moments, dynamite, "dynamite")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Moments, weapon_and_killer, "weapon:panzerfaust kills:player12")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Writes the demos, then takes their figures out of the index again: what the players' figures
// and moments add to each demo.
void measureIndexGrowth(int demos)
{
    QTemporaryDir dir;
    // Has to be the name under which the index keeps its file in the folder, as the second
    // connection opens the database by this path.
    const QString path = dir.path() + QStringLiteral("/library.sqlite");
    {
        // The index is destroyed at the end of this block, before the database is opened a second
        // time: VACUUM needs the file free of other transactions.
        store::LibraryIndex index(dir.path());
        for (int demo = 0; demo < demos; ++demo)
            if (!index.write(bench::indexedDemoNumber(demo))) {
                std::printf("writing demo %d failed\n", demo);
                return;
            }
    }
    qint64 with = 0, without = 0;
    {
        // The connection and its query live in this block because Qt wants both gone before
        // removeDatabase is called with the connection's name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "growth");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        // VACUUM rewrites the database without its free pages. It runs before both readings,
        // because setting a column to NULL leaves free space in the file and does not shrink it.
        query.exec(QStringLiteral("VACUUM"));
        with = QFileInfo(path).size();
        query.exec(QStringLiteral("UPDATE demo SET figures = NULL"));
        query.exec(QStringLiteral("VACUUM"));
        without = QFileInfo(path).size();
    }
    QSqlDatabase::removeDatabase("growth");
    // With 80 MB before and 74 MB after on 20,000 demos, this prints 4,000 bytes a demo, of which
    // 300 for the figures.
    std::printf("Index of %d demos of %d players and %d kills: %.0f bytes a demo, of which the "
                "players' figures and moments %.0f (target at most 512)\n",
                demos, bench::IndexedPlayers, bench::IndexedKillsPerDemo, double(with) / demos,
                double(with - without) / demos);
}

} // namespace
} // namespace krellix

int main(int argc, char** argv)
{
    // Qt's database drivers need an application object, so it is created first and outlives the
    // measurements.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    krellix::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names as the reporter stores them, function and capture, with the target in milliseconds. A
    // new benchmark needs a line here to appear in the summary.
    const struct
    {
        const char* name;
        double target;
    } targets[] = {{"BM_PlayersList/every_demo", 300}, {"BM_PlayersList/a_map", 300},
                   {"BM_PlayersList/days", 300},       {"BM_PlayersListJoined", 300},
                   {"BM_PlayerPage/every_demo", 50},   {"BM_PlayerPage/a_map", 50},
                   {"BM_Moments/multikill_4", 50},     {"BM_Moments/spree_7", 50},
                   {"BM_Moments/dynamite", 50},        {"BM_Moments/weapon_and_killer", 50}};
    // The list is added up on a few threads: what the user waits for is the wall clock's.
    std::printf("Medians, wall clock (processor time of the asking thread):\n");
    // Benchmarks left out by a filter have no median and print nothing. The target stands beside
    // the figure and does not affect the exit code.
    for (const auto& [name, target] : targets)
        if (const auto ms = reporter.medianWallMilliseconds(name))
            std::printf("  %-40s %8.2f ms (%.2f ms; target below %.0f)\n", name, *ms,
                        reporter.medianMilliseconds(name).value_or(0), target);
    bool number = false;
    const int demos = qEnvironmentVariableIntValue("KRELLIX_INDEX_DEMOS", &number);
    // A value such as "5000" is used as it is; "abc", "0" and "-3" fall back to 20,000, which
    // keeps the divisor above zero.
    krellix::measureIndexGrowth(number && demos > 0 ? demos : 20'000);
    return 0;
}
