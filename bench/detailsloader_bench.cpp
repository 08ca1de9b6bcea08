// Reading the details of a large library in the background: 20,000 synthetic demos in 1,110
// folders three levels deep, first with an empty cache, then with the cache the first run
// left. Beside the time of a whole run, the longest gap between two ticks of a 5 ms timer on
// the loader's thread shows how long the window could have been frozen meanwhile.

#include "core/platform/memorysettings.h"
#include "core/store/detailsloader.h"
#include "tests/demowriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <numeric>

namespace krellix {
namespace {

constexpr int FoldersPerLevel = 10;
constexpr int DemosPerFolder = 20;
constexpr qint64 DemoSize = 32 * 1024;
constexpr int PlayersPerDemo = 12;
constexpr int TickMs = 5;

// A recording of its own per demo: map, players and length differ, so that nothing the
// reader or the cache does could depend on files being alike.
QByteArray syntheticDemo(int folder, int index)
{
    static const QByteArray maps[] = {"oasis", "radar", "goldrush", "battery", "supplydepot"};
    SyntheticDemo demo;
    demo.map = maps[(folder + index) % std::size(maps)];
    demo.serverName = "^1Clan ^7Cup " + QByteArray::number(folder);
    demo.players.clear();
    for (int p = 0; p < PlayersPerDemo; ++p)
        demo.players.append(
            {p, "^" + QByteArray::number(p % 10) + "player" + QByteArray::number(p), 1 + p % 2});
    demo.recordingClient = index % PlayersPerDemo;
    demo.serverTimes = serverTimesFrom(10000 + index * 50, 20 + index, 50);
    demo.fileSize = DemoSize;
    return writeDemo(demo);
}

// The demos, written once for the whole run, in the order the window asks for them: the
// newest folders first.
class Library
{
public:
    Library()
    {
        int folderNumber = 0;
        for (int a = FoldersPerLevel - 1; a >= 0; --a) {
            for (int b = FoldersPerLevel - 1; b >= 0; --b) {
                for (int c = FoldersPerLevel - 1; c >= 0; --c) {
                    const QString folder = QStringLiteral("%1/clan%2/week%3/day%4")
                                               .arg(dir_.path())
                                               .arg(a)
                                               .arg(b)
                                               .arg(c);
                    QDir().mkpath(folder);
                    for (int d = 0; d < DemosPerFolder; ++d) {
                        const QString demo = QStringLiteral("%1/match%2.dm_84")
                                                 .arg(folder)
                                                 .arg(d, 2, 10, QChar('0'));
                        QFile file(demo);
                        if (file.open(QIODevice::WriteOnly))
                            file.write(syntheticDemo(folderNumber, d));
                        paths_.append(QFile::encodeName(demo));
                    }
                    ++folderNumber;
                }
            }
        }
    }

    const QList<QByteArray>& paths() const { return paths_; }

private:
    QTemporaryDir dir_;
    QList<QByteArray> paths_;
};

Library& benchLibrary()
{
    static Library instance;
    return instance;
}

struct RunFigures
{
    qint64 delivered = 0;
    qint64 known = 0; // read as recordings: the reader understood the synthetic demos
    double longestGapMs = 0;
};

// One whole run on a fresh loader, the loader's thread running its event loop as the
// window's does.
RunFigures readLibrary(const QString& cacheFolder)
{
    RunFigures figures;
    store::DetailsLoader loader(cacheFolder);
    QObject::connect(&loader, &store::DetailsLoader::detailsRead,
                     [&](qint32, const demo::SharedDetails& details) {
                         ++figures.delivered;
                         figures.known += details->known;
                     });
    QEventLoop loop;
    QObject::connect(&loader, &store::DetailsLoader::finished, &loop, &QEventLoop::quit);

    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(TickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGapNs = std::max(longestGapNs, now - lastTickNs);
        lastTickNs = now;
    });

    clock.start();
    ticker.start();
    const QList<QByteArray>& paths = benchLibrary().paths();
    QList<qint32> items(paths.size());
    std::iota(items.begin(), items.end(), 0);
    loader.read(std::move(items), [&paths](qint32 item) { return paths.at(item); });
    loop.exec();
    // The time from the last tick to the end counts too.
    longestGapNs = std::max(longestGapNs, clock.nsecsElapsed() - lastTickNs);
    figures.longestGapMs = double(longestGapNs) / 1e6;
    return figures;
}

void report(benchmark::State& state, const RunFigures& worst)
{
    state.counters["demos"] = double(benchLibrary().paths().size());
    state.counters["delivered"] = double(worst.delivered);
    state.counters["known"] = double(worst.known);
    state.counters["longest_gap_ms"] = worst.longestGapMs;
}

RunFigures worseOf(const RunFigures& a, const RunFigures& b)
{
    return {std::min(a.delivered, b.delivered), std::min(a.known, b.known),
            std::max(a.longestGapMs, b.longestGapMs)};
}

void BM_ReadWithEmptyCache(benchmark::State& state)
{
    RunFigures worst{benchLibrary().paths().size(), benchLibrary().paths().size(), 0};
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir cache;
        state.ResumeTiming();
        worst = worseOf(worst, readLibrary(cache.path()));
    }
    report(state, worst);
}
BENCHMARK(BM_ReadWithEmptyCache)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWithWarmCache(benchmark::State& state)
{
    QTemporaryDir cache;
    readLibrary(cache.path());
    RunFigures worst{benchLibrary().paths().size(), benchLibrary().paths().size(), 0};
    for (auto _ : state)
        worst = worseOf(worst, readLibrary(cache.path()));
    report(state, worst);
}
BENCHMARK(BM_ReadWithWarmCache)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every refresh adds for demos that other names lead to (hard links, symbolic links):
// one status call each, on the window's thread. Here all 20,000 are such demos, unchanged.
void BM_CheckFilesWithOtherNames(benchmark::State& state)
{
    store::FilesWithOtherNames files;
    for (const QByteArray& path : benchLibrary().paths()) {
        store::DetailsKey key = *store::detailsKeyOf(path);
        key.hasOtherNames = true;
        files.remember(key);
    }
    qsizetype changed = 0;
    for (auto _ : state)
        changed += files.takeChanged().size();
    state.counters["files"] = double(benchLibrary().paths().size());
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_CheckFilesWithOtherNames)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace krellix

int main(int argc, char** argv)
{
    krellix::platform::tuneAllocator(); // as the program runs its readers
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    krellix::benchLibrary(); // laid out before anything is timed
    std::printf("reader threads: %d\n", QThread::idealThreadCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
