// The library index on a library of 200,000 demos: one keystroke's search (the processor time
// of the window's thread, median), and the database: writing demos of twelve players and 200
// kills, its size per demo, and reading it back at a start, the details beside the details
// cache's file. KRELLIX_INDEX_DEMOS sets how many demos the database part writes (20,000
// unless set; its figures are per demo).

#include "bench/medianreporter.h"
#include "core/detailscache.h"
#include "core/libraryindex.h"
#include "core/librarysearch.h"
#include "core/pathdigest.h"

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

constexpr int LibraryDemos = 200'000;
constexpr int Players = 12;
constexpr int KillsPerDemo = 200;
constexpr int NamePool = 2000;

const char* const Maps[] = {"oasis",    "radar",   "goldrush",  "battery",
                            "fueldump", "railgun", "adlernest", "supplydepot"};
const char* const Weapons[] = {
    "MP40",  "Thompson", "Sten",   "FG42", "Panzerfaust", "Mortar",    "Grenade",   "Knife",
    "Luger", "Colt",     "Garand", "K43",  "Dynamite",    "Airstrike", "Artillery", "Mobile MG42"};

QString playerName(int name)
{
    return QStringLiteral("^%1player%2").arg(name % 10).arg(name);
}

// One demo of the library: the players of a pool of 2,000 names, one of eight maps, one of a
// hundred servers, as the tree's benchmark lays its library out, and 200 kills.
IndexedDemo demoNumber(int demo)
{
    IndexedDemo indexed;
    indexed.digest = pathDigest("/demos/" + QByteArray::number(demo / 1000) + "/match" +
                                QByteArray::number(demo) + ".dm_84");
    indexed.stamp = {12'000'000 + demo, 1'700'000'000'000'000'000 + qint64(demo) * 1'000'000'000,
                     quint64(1000 + demo), 1'700'000'000'000'000'000};
    DemoDetails& d = indexed.details;
    d.known = true;
    d.protocol = 84;
    d.map = QString::fromLatin1(Maps[demo % std::size(Maps)]);
    d.serverName = QStringLiteral("^1Clan ^7Cup %1").arg(demo % 100);
    d.gameName = d.modFolder = QStringLiteral("etpro");
    d.modVersion = QStringLiteral("3.2.6");
    d.recordingClient = demo % Players;
    d.firstServerTime = 10'000;
    d.lastServerTime = 10'000 + 60'000 * (5 + demo % 25);
    d.recordedAt = QDateTime::fromSecsSinceEpoch(1'650'000'000 + qint64(demo) * 300);
    DemoEvents& e = indexed.events;
    e.error = DemoEventsError::None;
    e.protocol = 84;
    e.gameName = d.gameName;
    e.recordingClient = d.recordingClient;
    e.firstServerTime = qint32(d.firstServerTime);
    e.lastServerTime = qint32(d.lastServerTime);
    for (int p = 0; p < Players; ++p) {
        const QString name = playerName((demo * 7 + p * 13) % NamePool);
        d.players.append({p, name, 1 + p % 2});
        e.players.append({p, name, 1 + p % 2, 0, 0});
    }
    d.recordedBy = d.players[d.recordingClient].name;
    quint32 random = quint32(demo) * 2654435761u + 1;
    for (int k = 0; k < KillsPerDemo; ++k) {
        random = random * 1664525u + 1013904223u;
        DemoEvent kill;
        kill.killer = int(random >> 8) % Players;
        kill.victim = (kill.killer + 1 + int(random >> 16) % (Players - 1)) % Players;
        kill.kind = (kill.killer + kill.victim) % 2 == 0 && k % 50 == 0 ? DemoEventKind::TeamKill
                                                                        : DemoEventKind::Kill;
        kill.serverTime = qint32(d.firstServerTime + k * 7'000 + int(random >> 20) % 3000);
        kill.matchClock = 1'800'000 - (kill.serverTime - qint32(d.firstServerTime));
        const int weapon = int(random >> 12) % int(std::size(Weapons));
        kill.meansOfDeath = weapon + 1;
        kill.means = QString::fromLatin1(Weapons[weapon]);
        kill.killerName = d.players[kill.killer].name;
        kill.victimName = d.players[kill.victim].name;
        ++e.players[kill.killer].kills;
        ++e.players[kill.victim].deaths;
        e.events.append(kill);
    }
    return indexed;
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const LibrarySearch& library()
{
    static const LibrarySearch search = [] {
        LibrarySearch built;
        const double start = threadCpuSeconds();
        for (int demo = 0; demo < LibraryDemos; ++demo) {
            const IndexedDemo indexed = demoNumber(demo);
            built.setDemo(demo, QStringLiteral("match%1.dm_84").arg(demo),
                          searchFactsOf(indexed.details, indexed.events));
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
    const LibrarySearch& search = library();
    qsizetype found = 0;
    for (auto _ : state) {
        const QBitArray matches = search.match(parseSearchQuery(QString::fromUtf8(typed)));
        found = matches.count(true);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
BENCHMARK_CAPTURE(BM_Keystroke, a_letter, "p")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, a_player, "player1234")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, a_map, "goldr")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, nothing_found, "zzzz")->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, fields, "map:oasis kills:player12 weapon:panzer")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, everything,
                  "player1 oasis killed:player2 tk len>10m after:2023-01-01")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Writes the demos, reads them back as a start does, and prints the figures.
void measureDatabase(int demos)
{
    QTemporaryDir dir;
    LibraryIndex index(dir.path());
    double start = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int demo = 0; demo < demos; ++demo)
        if (!index.write(demoNumber(demo))) {
            std::printf("writing demo %d failed\n", demo);
            return;
        }
    const double writeSeconds = wall.elapsed() / 1000.0;
    std::printf("Index of %d demos of %d players and %d kills:\n", demos, Players, KillsPerDemo);
    std::printf("  %-52s %8.0f demos/s (%.2f ms each, %.2f ms of processor; demos made "
                "included)\n",
                "written, one transaction each", demos / writeSeconds, writeSeconds * 1e3 / demos,
                (threadCpuSeconds() - start) * 1e3 / demos);

    start = threadCpuSeconds();
    wall.restart();
    LibrarySearch search;
    int item = 0;
    index.readSearchFacts([&](const QByteArray&, DemoSearchFacts facts) {
        search.setDemo(item, QStringLiteral("match%1.dm_84").arg(item), facts);
        ++item;
    });
    std::printf("  %-52s %8.2f s for 200,000 (%.2f s of processor)\n",
                "read back into the search, as at a start",
                wall.elapsed() / 1000.0 * 200'000 / demos,
                (threadCpuSeconds() - start) * 200'000 / demos);

    start = threadCpuSeconds();
    wall.restart();
    int details = 0;
    index.readDetails([&](const QByteArray&, DemoDetails) { ++details; });
    std::printf("  %-52s %8.2f s for 200,000 (%.2f s of processor)\n",
                "details read from the database", wall.elapsed() / 1000.0 * 200'000 / demos,
                (threadCpuSeconds() - start) * 200'000 / demos);

    {
        DetailsCache cache(dir.path());
        for (int demo = 0; demo < demos; ++demo) {
            const QByteArray path = "/demos/" + QByteArray::number(demo);
            cache.store({path, demo, demo}, demoNumber(demo).details);
        }
        cache.save(DetailsCache::Keep::All);
    }
    start = threadCpuSeconds();
    wall.restart();
    DetailsCache cache(dir.path());
    for (int demo = 0; demo < demos; ++demo) {
        const QByteArray path = "/demos/" + QByteArray::number(demo);
        benchmark::DoNotOptimize(cache.lookup({path, demo, demo}));
    }
    std::printf("  %-52s %8.2f s for 200,000 (%.2f s of processor)\n",
                "details read from the details cache's file",
                wall.elapsed() / 1000.0 * 200'000 / demos,
                (threadCpuSeconds() - start) * 200'000 / demos);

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
    krellix::measureDatabase(number && demos > 0 ? demos : 20'000);
    return 0;
}
