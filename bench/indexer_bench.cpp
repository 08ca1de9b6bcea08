// The library indexer's throughput: 40 demos, each a synthetic 12 MB match of twelve players
// (hard links to one file, so that the page cache holds it once and the figures are the
// processor's), indexed on two reader threads at idle priority with the one writer, beside the
// event reader's own speed on two threads at the usual priority. Target: the indexer within
// 1.2 × the reader's time, so that the database is not what limits indexing.

#include "bench/syntheticmatch.h"
#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"
#include "core/store/libraryindexer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

namespace krellix {
namespace {

constexpr qint64 MatchBytes = 12 * 1024 * 1024;
constexpr int Demos = 40;
constexpr int Threads = 2;

// The demos' paths; empty when they could not be written.
QList<QByteArray> layOut(const QTemporaryDir& dir)
{
    const QString first = dir.filePath(QStringLiteral("match0.dm_84"));
    QFile file(first);
    const QByteArray match = syntheticMatch(MatchBytes);
    if (!file.open(QIODevice::WriteOnly) || file.write(match) != match.size())
        return {};
    file.close();
    QList<QByteArray> paths{QFile::encodeName(first)};
    for (int demo = 1; demo < Demos; ++demo) {
        paths.append(QFile::encodeName(dir.filePath(QStringLiteral("match%1.dm_84").arg(demo))));
        if (::link(paths.constFirst().constData(), paths.constLast().constData()) != 0)
            return {};
    }
    return paths;
}

// Seconds to read every demo's details and events on `Threads` threads.
double readerSeconds(const QList<QByteArray>& paths)
{
    QElapsedTimer wall;
    wall.start();
    std::atomic<int> next = 0;
    std::vector<std::jthread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int demo = next++; demo < paths.size(); demo = next++) {
                const demo::DemoDetails details = demo::readDemoDetails(paths[demo]);
                const demo::DemoEvents events = demo::readDemoEvents(paths[demo]);
                if (!details.known || events.events.isEmpty())
                    std::printf("demo %d was not read\n", demo);
            }
        });
    threads.clear();
    return double(wall.nsecsElapsed()) / 1e9;
}

double indexerSeconds(const QList<QByteArray>& paths)
{
    QTemporaryDir indexFolder;
    store::LibraryIndexer indexer(indexFolder.path(), demo::readDemoEvents, demo::readDemoDetails,
                                  Threads);
    QEventLoop loop;
    QObject::connect(&indexer, &store::LibraryIndexer::finished, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    indexer.index(paths);
    loop.exec();
    return double(wall.nsecsElapsed()) / 1e9;
}

} // namespace
} // namespace krellix

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<QByteArray> paths = krellix::layOut(dir);
    if (paths.isEmpty()) {
        std::printf("the demos could not be written\n");
        return 1;
    }
    const double megabytes = double(krellix::MatchBytes) * krellix::Demos / (1024 * 1024);
    std::printf("%d demos of 12 MB on %d threads:\n", krellix::Demos, krellix::Threads);
    krellix::readerSeconds(paths.first(4)); // the page cache and the allocator warmed
    const double reader = krellix::readerSeconds(paths);
    std::printf("  %-44s %8.2f s (%.0f MB/s)\n", "the reader alone, usual priority", reader,
                megabytes / reader);
    const double indexer = krellix::indexerSeconds(paths);
    std::printf("  %-44s %8.2f s (%.0f MB/s)\n", "the indexer, idle priority", indexer,
                megabytes / indexer);
    std::printf("  %-44s %8.2f × (target at most 1.2)\n", "the indexer's time / the reader's",
                indexer / reader);
    return 0;
}
