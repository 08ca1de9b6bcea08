// The search box on a library of 200,000 demos in 11,100 folders, every demo indexed with
// twelve players and 200 kills: each keystroke's work on the window's thread (the search of
// the library, the tree narrowed to the demos found with their folders open, and the tree
// painted), typed one letter at a time. Prints the processor time of the window's thread and
// the time the window waits, median and longest, and the first keystroke after the start on
// its own. Target: under 50 ms.

#include "bench/benchwindow.h"
#include "bench/indexeddemos.h"
#include "bench/librarylayout.h"

#include "core/library/pathdigest.h"
#include "core/platform/systemtext.h"
#include "core/search/libraryfinder.h"
#include "core/search/searchquery.h"
#include "toolkit/treeview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace krellix::bench {
namespace {

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Keystroke
{
    double cpuMs = 0;
    double wallMs = 0;
    qint32 found = 0;
};

// What the search bar does on the window's thread when its text changes.
Keystroke type(const QString& text, const search::LibraryFinder& finder, TreeView& tree)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    const search::LibraryMatches matches = finder.find(search::parseSearchQuery(text));
    tree.narrow(matches.demos);
    paintOnce(&tree);
    return {threadCpuMs() - cpu, double(wall.nsecsElapsed()) / 1e6, matches.found};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int run()
{
    QTemporaryDir root;
    const LibraryShape& shape = *shapeNamed("200000");
    std::printf("Laying out %d demos...\n", shape.topFolders * 100 * shape.demosPerFolder);
    const LaidOutLibrary laid = layOutLibrary(shape, root.path().toStdString(),
                                              KRELLIX_SOURCE_DIR "/resources/lang/english.lng");
    const library::DemoLibrary library =
        library::DemoLibrary::scan(QString::fromStdString(laid.demoDir));

    TreeView tree;
    tree.resize(800, 600);
    tree.setLibrary(library);
    tree.show();
    paintOnce(&tree);

    search::LibraryFinder finder;
    finder.takeUpListing(library);
    int demos = 0;
    for (qint32 entry = 0; entry < library.size(); ++entry) {
        if (library.at(entry).kind != library::LibraryEntry::Kind::Demo)
            continue;
        const store::IndexedDemo indexed = indexedDemoNumber(demos++);
        finder.learnIndexed(
            library::pathDigest(platform::encodeSystemText(library.filePath(entry))),
            store::searchFactsOf(indexed.details, indexed.events));
    }
    while (!finder.isListed())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("%d demos indexed with %d players and %d kills each\n", demos, IndexedPlayers,
                IndexedKillsPerDemo);

    const Keystroke first = type(QStringLiteral("p"), finder, tree);
    type(QString(), finder, tree);
    std::vector<double> cpu, wall;
    double longestWait = 0;
    for (const char* words : {"player1234", "goldrush", "map:oasis kills:^3player13 weapon:panzer",
                              "oasis tk len>20m after:2024-01-01"}) {
        const QString text = QString::fromUtf8(words);
        for (qsizetype typed = 1; typed <= text.size(); ++typed) {
            const Keystroke key = type(text.left(typed), finder, tree);
            cpu.push_back(key.cpuMs);
            wall.push_back(key.wallMs);
            longestWait = std::max(longestWait, key.wallMs);
        }
        std::printf("  %-44s %7d demos found\n", words, type(text, finder, tree).found);
        type(QString(), finder, tree);
    }
    std::printf("A keystroke on %d demos, %zu typed (target below 50 ms):\n", demos, cpu.size());
    std::printf("  %-44s %7.1f ms (%.1f ms waited; %d demos found)\n",
                "first keystroke after the start", first.cpuMs, first.wallMs, first.found);
    std::printf("  %-44s %7.1f ms\n", "processor time of the window, median", median(cpu));
    std::printf("  %-44s %7.1f ms\n", "processor time of the window, longest",
                *std::max_element(cpu.begin(), cpu.end()));
    std::printf("  %-44s %7.1f ms\n", "the window waiting, median", median(wall));
    std::printf("  %-44s %7.1f ms\n", "the window waiting, longest", longestWait);
    return 0;
}

} // namespace
} // namespace krellix::bench

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return krellix::bench::run();
}
